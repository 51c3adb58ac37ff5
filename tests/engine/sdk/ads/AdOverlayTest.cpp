/*
 * Puts full-screen ads over a live game screen and checks who gets the taps, when an ad may be
 * closed and what is reported. The set-up lays a game button under everything, loads an
 * interstitial and a rewarded ad and empties the journal, so a test then sees only what its own
 * calls cause. Taps go through the input and event systems, so the press counter tells whether a
 * touch got past the ad. The last test counts heap allocations over steady frames instead.
 */
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRenderSystem.h"
#include "tests/support/AllocationCounter.h"

namespace engine::test {
namespace {

struct AdOverlayTest : AdSdkFixture {
  /// A game screen under the ads: one big button over the whole screen.
  Button* gameButton = nullptr;
  // Stays at 0 for as long as the ad takes the taps.
  int gamePresses = 0;

  void startWithGame(AdSdkSettings s = certain()) {
    start(std::move(s));
    GameObject& canvas = world.createObject("Game");
    auto& rt = canvas.addComponent<RectTransform>();
    rt.setAnchors({0, 0}, {1, 1});
    rt.setSizeDelta({0, 0});
    canvas.addComponent<Canvas>();
    GameObject& b = world.createObject("Everything", &canvas);
    auto& brt = b.addComponent<RectTransform>();
    brt.setAnchors({0, 0}, {1, 1});
    brt.setSizeDelta({0, 0});
    b.addComponent<Image>();
    gameButton = &b.addComponent<Button>();
    gameButton->onClick().addListener([this] { ++gamePresses; });
    sdk->loadInterstitial("inter");
    sdk->loadRewardedAd("reward");
    // Twelve frames outlast the 0.1 s load latency of the default settings, so both ads are ready
    // when this returns.
    seconds(0.2);
    // Drops the two load entries, which lets a test compare the whole journal with what its show
    // call caused.
    journal.clear();
  }
};

TEST_F(AdOverlayTest, TheCloseButtonComesAfterThreeRealSecondsAndATapClosesTheAd) {
  startWithGame();
  world.time().timeScale = 0.0f;  // the game freezes while an ad is up: the ad runs on real time
  sdk->showInterstitial("inter");
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"displayed interstitial", "revenue interstitial"}));
  // With the frame before it this makes 175 frames, about 2.92 s. The tap below takes two more and
  // the next wait nine, which ends at 186 frames or 3.1 s, just past the delay.
  seconds(2.9);
  EXPECT_EQ(sdk->visibleCloseButton(), nullptr);
  tap(*gameButton);  // taps on the ad do not reach the game under it
  EXPECT_EQ(gamePresses, 0);
  seconds(0.15);
  Button* close = sdk->visibleCloseButton();
  // Fatal on null, because the button is dereferenced by the tap that follows.
  ASSERT_NE(close, nullptr);
  tap(*close);
  EXPECT_TRUE(logged("hidden interstitial"));
  EXPECT_FALSE(sdk->isFullscreenAdShowing());
  EXPECT_EQ(gamePresses, 0);
  tap(*gameButton);
  EXPECT_EQ(gamePresses, 1) << "the game has the screen back";
}

TEST_F(AdOverlayTest, ATapOnTheCreativeCountsAClickAndKeepsTheAdUp) {
  startWithGame();
  sdk->showInterstitial("inter");
  frames(1);
  ASSERT_NE(sdk->adActionButton(), nullptr);
  tap(*sdk->adActionButton());
  // The button is asked for again and must still be there after the first click; each tap counts.
  tap(*sdk->adActionButton());
  EXPECT_EQ(count("clicked interstitial"), 2);
  EXPECT_TRUE(sdk->isFullscreenAdShowing());
}

struct RewardCase {
  const char* name;
  // Seconds between the first frame of the video and the tap on its close button.
  double watched;
  bool rewarded;
};

class RewardedVideoTest : public AdOverlayTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideoTest, TheRewardComesOnlyWhenWatchedToTheEnd) {
  startWithGame();
  sdk->showRewardedAd("reward");
  frames(1);
  ASSERT_NE(sdk->visibleCloseButton(), nullptr) << "a video can be closed at any time";
  // The tap adds two frames, so the 4 s case closes at about 4.05 s, still short of the 5 s that
  // earn the reward.
  seconds(GetParam().watched);
  tap(*sdk->visibleCloseButton());
  EXPECT_EQ(logged("reward"), GetParam().rewarded);
  ASSERT_TRUE(logged("hidden rewarded"));
  if (GetParam().rewarded) {
    // The iterators compare by position in the journal. A missing reward would give end() and fail
    // here as well.
    EXPECT_LT(std::find(journal.begin(), journal.end(), "reward"),
              std::find(journal.begin(), journal.end(), "hidden rewarded"))
        << "the reward is reported before the video is hidden";
  }
}

INSTANTIATE_TEST_SUITE_P(Watch, RewardedVideoTest,
                         ::testing::Values(RewardCase{"closedAtOnce", 0.0, false}, RewardCase{"closedAt4s", 4.0, false},
                                           RewardCase{"watched5s", 5.0, true}, RewardCase{"watched8s", 8.0, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdOverlayTest, AnAdOnScreenAddsNothingToASteadyFrame) {
  startWithGame();
  DrawList list;
  UiRenderSystem ui(&list);
  sdk->createBanner("banner", BannerPosition::BottomCenter);
  seconds(0.2);
  sdk->showBanner("banner");
  sdk->showRewardedAd("reward");
  auto frame = [&] {
    // Emptied each frame, so the sizes read below are those of a single frame.
    list.clear();
    world.runFrame(kFrame);
    ui.draw(world, list);
  };
  // Warm up across a change of the countdown, then measure frames that include further changes
  // of the seconds shown and of the progress bar.
  for (int i = 0; i < 90; ++i) frame();
  const size_t items = list.overlay().size();
  const uint64_t before = allocationCount();
  for (int i = 0; i < 120; ++i) frame();
  // The difference is taken before the later checks, so their own allocations do not count.
  EXPECT_EQ(allocationCount() - before, 0u);
  EXPECT_GE(list.overlay().size(), items - 1) << "the ad is drawn";
  // Without a minimum of drawn items, an ad that was not drawn at all would pass the allocation
  // check.
  EXPECT_GE(items, 15u);
}

}  // namespace
}  // namespace engine::test
