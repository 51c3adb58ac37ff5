/*
 * Tests the no-internet overlay, the push notification status and the rating popup on top of
 * MediaFixture. Each build() starts a launch, and a further build() in the same test is a later
 * launch on the same stored preferences, which is how answers and play time are shown to persist.
 * The connectivity tests set `network` and count `probes`; the rating tests write preferences
 * directly and swap the URL launcher for one that records. Tests that open the popup run a frame
 * after build() first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "services/hub/PGManager.h"
#include "services/media/GameFeedback.h"
#include "services/media/PushNotificationManager.h"

namespace snipdrop::test {
namespace {

using ConnectivityTest = MediaFixture;

// The home screen checks once per frame; the overlay must match what the probe said that frame.
TEST_F(ConnectivityTest, TheOverlayFollowsReachabilityWithinTheFrameItIsNoticed) {
  build();
  EXPECT_FALSE(overlay->activeSelf()) << "hidden at start";
  const struct {
    engine::NetworkReachability network;
    bool shown;
  } steps[] = {{engine::NetworkReachability::None, true},
               {engine::NetworkReachability::MobileData, false},
               {engine::NetworkReachability::None, true},
               {engine::NetworkReachability::LocalNetwork, false}};
  for (const auto& step : steps) {
    network = step.network;
    const int before = probes;
    // Repeats frame and check until the device is asked again, for at most 90 frames. The loop
    // ends in that very iteration, so the overlay is compared before another check could correct
    // it.
    for (int frame = 0; frame < 90 && probes == before; ++frame) {
      frames(1);
      noInternet->CheckInternet();
    }
    ASSERT_GT(probes, before) << "the device is asked again within a second or so";
    EXPECT_EQ(overlay->activeSelf(), step.shown) << "in the frame the change was noticed";
  }
  // The loop stops at each step's first probe, so four steps give 4. The total also shows that
  // build() itself did not probe.
  EXPECT_EQ(probes, 4) << "cached between probes, not asked every frame";
}

TEST_F(ConnectivityTest, WithoutChecksTheOverlayKeepsItsLastState) {
  build();
  network = engine::NetworkReachability::None;
  // After these frames a single check must ask the device afresh and show the overlay. The later
  // 120 frames run no check, so the restored network goes unnoticed.
  frames(120);
  noInternet->CheckInternet();
  EXPECT_TRUE(overlay->activeSelf());
  network = engine::NetworkReachability::LocalNetwork;
  frames(120);  // outside the home screen nobody asks
  EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(ConnectivityTest, NotificationsHaveNoStatusOnThisPlatform) {
  build();
  PushNotificationManager* push = hub->pushNotificationManager();
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->GetStatus(), "");
  push->DeleteNotification("daily");
  EXPECT_EQ(push->GetStatus(), "");
}

class RateTest : public MediaFixture {
 protected:
  RateTest() {
    // The old launcher is kept so the destructor can put it back: the lambda captures `this` and
    // must not outlive the fixture. It returns true to report success, but starts no program.
    previous = engine::setUrlLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      launched.push_back(program + " " + (args.empty() ? "" : args[0]));
      return true;
    });
  }
  ~RateTest() override { engine::setUrlLauncher(previous); }

  /// Enough launches, wins and play time for the popup's conditions.
  void meetConditions() {
    // Written straight to the store, so this works both before build() and during a running
    // launch; the tests do both.
    prefs.setInt(engine::RateBox::SESSIONS, 5);
    prefs.setInt(engine::RateBox::EVENTS, 5);
    prefs.setFloat(engine::RateBox::PLAY_SECONDS, 3600.f);
  }

  engine::ProgramLauncher previous;
  std::vector<std::string> launched;
};

TEST_F(RateTest, TheIdentifiersGoToThePopupOnlyWhenTheConfigurationAllowsIt) {
  build({.rateBoxShow = false});
  frames(1);
  EXPECT_EQ(rateBox->settings().storeBundleId, "");
  // The conditions are met and both triggers are fired, the win cue and the direct call, so only
  // the configuration flag can keep the popup shut.
  meetConditions();
  GameFeedback::Play(GameCue::Win);
  rate->OnGameFinished(true);
  EXPECT_FALSE(rate->IsShow()) << "RateBoxShow is off";

  build();
  frames(1);
  EXPECT_EQ(rateBox->settings().storeBundleId, "com.ludora.snipdrop");
  EXPECT_EQ(rateBox->settings().iosAppId, "1234567890");
}

TEST_F(RateTest, AWonLevelOpensThePopupOnlyWhenItsConditionsHold) {
  build();
  frames(1);
  rate->OnGameFinished(true);
  EXPECT_FALSE(rate->IsShow()) << "a fresh install has not played enough";
  rate->OnGameFinished(false);
  // The win was counted although the popup stayed shut, and the loss after it left the count at 1.
  EXPECT_EQ(prefs.getInt(engine::RateBox::EVENTS), 1) << "only wins count";

  meetConditions();
  rate->OnGameFinished(false);
  EXPECT_FALSE(rate->IsShow()) << "not after a loss";
  // The cue alone must lead to the popup here; no direct OnGameFinished(true) follows the loss.
  GameFeedback::Play(GameCue::Win);
  EXPECT_TRUE(rate->IsShow());
}

TEST_F(RateTest, ShowTrueOpensThePopupWhateverTheConditions) {
  build();
  frames(1);
  rate->Show(false);
  EXPECT_FALSE(rate->IsShow());
  rate->Show(true);
  EXPECT_TRUE(rate->IsShow());
  EXPECT_EQ(rateBox->currentPopup(), rateBox->dialog.get());
}

TEST_F(RateTest, TheAnswersAreStoredAndRespectedOnLaterLaunches) {
  meetConditions();
  build();
  frames(1);
  rate->Show(false);
  ASSERT_TRUE(rate->IsShow());
  button("Later")->onClick().invoke();
  EXPECT_FALSE(rate->IsShow());

  build();  // the next launch: too soon to ask again
  frames(1);
  // The conditions still hold from the start of the test, so only the stored "later" answer can
  // hold the popup back.
  rate->Show(false);
  EXPECT_FALSE(rate->IsShow());
  build();  // two launches after "later"
  frames(1);
  rate->Show(false);
  ASSERT_TRUE(rate->IsShow());
  button("Rate")->onClick().invoke();
  EXPECT_FALSE(rate->IsShow());
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], "xdg-open https://play.google.com/store/apps/details?id=com.ludora.snipdrop");

  build();
  frames(1);
  rate->Show(false);
  EXPECT_FALSE(rate->IsShow()) << "a player who rated is never asked again";
  // Forcing the popup works even after a rating, which lets the test replace that answer with
  // Never.
  rate->Show(true);
  button("Never")->onClick().invoke();
  EXPECT_EQ(rateBox->GetAnswer(), engine::RateBox::Answer::Never);
}

TEST_F(RateTest, PlayTimeCountsInRealTimeAndSurvivesTheLaunch) {
  build();
  world->time().timeScale = 0.f;
  // 600 frames of 0.05 s make 30 s. With timeScale at 0, a counter fed by scaled game time would
  // stay at 0.
  frames(600, 0.05);  // 30 s, game frozen
  EXPECT_NEAR(rateBox->PlaySeconds(), 30.0, 0.5);
  build();
  EXPECT_NEAR(rateBox->PlaySeconds(), 30.0, 0.5) << "written when the first launch ended";
  // Each build() counts one session, starting from an empty store.
  EXPECT_EQ(rateBox->Sessions(), 2);
}

}  // namespace
}  // namespace snipdrop::test
