/*
 * Presses the buttons of a fully built game scene and checks the state, level and panels that
 * result. State is read straight after a click, before another frame, wherever the change must
 * happen inside it. The remaining tests follow what each state shows or runs, stepping frames
 * where an effect is expected per frame.
 */
#include "GameScene.h"
#include "engine/core/GameObject.h"

namespace snipdrop::test {
namespace {

using States = Game::States;

/// The screens' buttons, with the ad controller of a hub in the way (true) or with no hub (false):
/// with no interstitial due, every button changes the state inside its click.
class ScreenButtonsTest : public GameScene, public ::testing::WithParamInterface<bool> {};

TEST_P(ScreenButtonsTest, EveryButtonChangesTheStateInsideItsClick) {
  build({.hub = GetParam()});
  frames(1);

  bPlay->onClick().invoke();
  EXPECT_EQ(game().state(), States::Playing);
  frames(1);
  bBack->onClick().invoke();
  EXPECT_EQ(game().state(), States::Home);

  bPlay->onClick().invoke();
  game().Lose();
  frames(1);
  bRetry->onClick().invoke();
  EXPECT_EQ(game().state(), States::Home);
  // Losing leaves the level as it was; after the win below, level 2 is shown and its map is Map1,
  // because map names count from 0.
  EXPECT_EQ(tLevel->text(), "Level 1");

  bPlay->onClick().invoke();
  game().Win();
  frames(1);
  bNext->onClick().invoke();
  EXPECT_EQ(game().state(), States::Home) << "Next shows the home screen; Play must be pressed again";
  EXPECT_EQ(tLevel->text(), "Level 2");
  EXPECT_EQ(mapName(), "Map1");
}

TEST_P(ScreenButtonsTest, SkipWithoutAReadyVideoChangesNothing) {
  build({.hub = GetParam()});
  frames(1);
  play();
  frames(1);
  bSkip->onClick().invoke();
  // Leaves several frames for a delayed change to appear before checking that there was none.
  frames(5);
  EXPECT_EQ(game().state(), States::Playing);
  EXPECT_EQ(prefs.getInt("LEVEL1", 1), 1);
}

// Runs each test of the suite twice, with and without the hub, and gives each run a readable
// suffix.
INSTANTIATE_TEST_SUITE_P(HubOrNot, ScreenButtonsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithHub" : "NoHub"; });

class ScreensTest : public GameScene {};

TEST_F(ScreensTest, PlayingAlwaysStartsWithTheCutButtonHidden) {
  build();
  frames(1);
  // The button hangs under this holder, which is what gets switched, so the checks look at the
  // holder.
  engine::GameObject* holder = cutButton->gameObject().parent();
  play();
  EXPECT_FALSE(holder->activeSelf());

  cutButton->ShowButton(true);  // the pin was in a cutting area when the level ended
  ASSERT_TRUE(holder->activeSelf());
  EXPECT_TRUE(cutButton->gameObject().activeSelf()) << "only the holder is switched";
  game().Lose();
  game().setState(States::Home);
  play();
  EXPECT_FALSE(holder->activeSelf());
}

TEST_F(ScreensTest, SettingsButtonShowsThePanelWithoutChangingTheState) {
  build({.hub = true});
  frames(1);
  engine::GameObject& panel = settings->gameObject();
  ASSERT_FALSE(panel.activeSelf());
  bSetting->onClick().invoke();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(game().state(), States::Home);
}

TEST_F(ScreensTest, TheConnectivityCheckRunsEveryFrameOnlyWhileHomeIsShown) {
  build({.hub = true});
  frames(10);
  // One check per frame: ten here, none while playing or after losing, then three more back home
  // for a total of 13.
  EXPECT_EQ(noInternet->checks, 10);

  play();
  frames(10);
  EXPECT_EQ(noInternet->checks, 10) << "no check during play";

  game().Lose();
  frames(5);
  EXPECT_EQ(noInternet->checks, 10);

  game().setState(States::Home);
  frames(3);
  EXPECT_EQ(noInternet->checks, 13);
}

}  // namespace
}  // namespace snipdrop::test
