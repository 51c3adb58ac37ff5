/*
 * Checks the rules by which the ads manager grants, delays, refuses and retries ads. The fixture
 * builds a hub with a simulated network; settings script the outcome of loads and displays, and
 * hooks adjust the configuration and the manager before they start. Two parameterized suites cover
 * single requests, and separate tests cover backoff, overlapping requests, music, analytics and
 * missing ad units. Common to them is that a continuation runs exactly once: inside the call when
 * there is no ad, otherwise when the ad ends. The first interstitial request just arms the
 * interval, so most tests spend one before they begin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HubAdsFixture.h"
#include "engine/core/Log.h"

namespace snipdrop::test {
namespace {

// The defaults describe the plain success: 21 s waited against an interval of 20 s, at normal
// speed and without force. A row names just the fields in which it differs.
struct InterstitialCase {
  const char* name;
  // Scripted results of successive loads, such as "no_fill" and then "fill". The test expects a
  // loaded ad when the list is empty.
  std::vector<std::string> loadOutcomes;
  std::vector<std::string> displayOutcomes;
  float override_ = -1.0f;  ///< delayInterstitialOverride
  double wait = 21.0;       ///< real seconds between the first request (which only arms) and the second
  bool frozenWhileWaiting = false;
  float timeScale = 1.0f;  ///< the game's time scale when the second request is made
  bool rateBox = false;
  bool force = false;
  // Separate from the next field because a request can be accepted and its display still fail:
  // shown is then true and displayed false.
  bool shown = true;      ///< the second request is answered true
  bool displayed = true;  ///< and the ad really comes on screen
};

class InterstitialRules : public HubAdsFixture, public ::testing::WithParamInterface<InterstitialCase> {};

// One sequence serves all rows: arm with a first request, wait, set the scene, ask again, then
// check the answer, the screen, the counters and the restored state.
TEST_P(InterstitialRules, TheSecondRequest) {
  const InterstitialCase& c = GetParam();
  engine::AdSdkSettings s = certainAds();
  s.interstitial.loadOutcomes = c.loadOutcomes;
  s.interstitial.displayOutcomes = c.displayOutcomes;
  build(s, [](PGConfig& config) { config.InterstitialInterval = 20.0f; },
        [&](AdsManager& a) { a.delayInterstitialOverride = c.override_; });

  int first = 0;
  EXPECT_FALSE(ads->ShowInterstitial([&] { ++first; })) << "the first request of a process only arms";
  EXPECT_EQ(first, 1);
  // The wait then passes with game time stopped, yet the interval must still run out.
  if (c.frozenWhileWaiting) world->time().timeScale = 0.0f;
  seconds(c.wait);
  world->time().timeScale = c.timeScale;
  if (c.rateBox) rate->Show(true);

  int runs = 0;
  // The -1 leaves the delay unset, so force can be given as the third argument.
  EXPECT_EQ(ads->ShowInterstitial([&] { ++runs; }, -1.0f, c.force), c.shown);
  EXPECT_EQ(runs, c.shown ? 0 : 1) << "without an ad the continuation runs inside the call";
  frames(1);
  EXPECT_EQ(ads->interstitialVisible(), c.displayed);
  // A failed display must not count, neither in the store nor as an event.
  EXPECT_EQ(store->GetInterstitialsNb(), c.displayed ? 1 : 0);
  EXPECT_EQ(event("interstitial_show"), c.displayed ? 1 : 0);
  if (c.displayed) {
    EXPECT_EQ(world->time().timeScale, 0.0f);
    EXPECT_TRUE(sound->IsMusicPaused());
    EXPECT_EQ(runs, 0) << "the continuation waits for the ad";
    EXPECT_EQ(analytics->GetSession().ads_interstitial.size(), 1u);
    closeAd();
    EXPECT_FALSE(ads->interstitialVisible());
    // Right after the close the remaining wait is the full interval again, 20 s or the override;
    // the tolerance covers the frames that ran meanwhile.
    EXPECT_NEAR(ads->delayInterstitial(), c.override_ >= 0 ? c.override_ : 20.0f, 0.05f) << "the interval restarts";
  }
  // Outside the branch on purpose: by now a refused request, a failed display and a closed ad must
  // each have run the continuation one time.
  EXPECT_EQ(runs, 1) << "every continuation runs exactly once";
  // Compared with the value from before the request, so a manager that simply set 1 would fail in
  // the row with 0.5.
  EXPECT_EQ(world->time().timeScale, c.timeScale) << "the time scale is the one the ad found";
  EXPECT_FALSE(sound->IsMusicPaused());
  seconds(0.3);
  // A new ad can be expected if the script is empty or ends with a fill; after a run of failures
  // nothing is ready.
  if (c.loadOutcomes.empty() || c.loadOutcomes.back() == "fill") {
    EXPECT_TRUE(sdk->isInterstitialReady("snipdrop-interstitial")) << "a new ad is loaded after each display";
  }
  EXPECT_EQ(runs, 1);
}

// A wait of 15 s leaves 5 s of the interval, which force can skip; force does not get past the
// rating box. In the row without fill, loads come about 0.1, 2.2, 6.3 and 14.4 s after the network
// starts and the next near 30.5 s, so six scripted failures outlast the 21 s. A single failure is
// retried after 2 s, well inside the wait.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialRules,
    ::testing::Values(
        InterstitialCase{.name = "ShowsOnceTheIntervalIsOver"},
        InterstitialCase{.name = "NotWithFiveSecondsLeft", .wait = 15.0, .shown = false, .displayed = false},
        InterstitialCase{.name = "ForceLiftsTheInterval", .wait = 15.0, .force = true},
        InterstitialCase{.name = "TheIntervalRunsOnRealTime", .frozenWhileWaiting = true},
        InterstitialCase{.name = "OverrideZeroRemovesTheWait", .override_ = 0.0f, .wait = 0.1},
        InterstitialCase{.name = "SlowMotionIsRestored", .timeScale = 0.5f},
        InterstitialCase{.name = "NotOverTheRatingBoxEvenForced", .rateBox = true, .force = true, .shown = false,
                         .displayed = false},
        InterstitialCase{.name = "NoFill",
                         .loadOutcomes = {"no_fill", "no_fill", "no_fill", "no_fill", "no_fill", "no_fill"},
                         .shown = false,
                         .displayed = false},
        InterstitialCase{.name = "ALoadFailureThenASuccess", .loadOutcomes = {"network_error", "fill"}},
        InterstitialCase{.name = "ADisplayFailureEndsTheRequest", .displayOutcomes = {"fail"}, .displayed = false}),
    [](const auto& p) { return std::string(p.param.name); });

using AdsManagerTest = HubAdsFixture;

// The delay is two to the power of the attempt, cut off at 60 s: attempt 5 gives 32, attempt 6
// would give 64 and gets 60. Attempt 100 shows that the cap also holds where the power would be
// enormous.
TEST_F(AdsManagerTest, FailedLoadsRetryWithACappedBackoff) {
  EXPECT_FLOAT_EQ(AdsManager::RetryDelay(1), 2.0f);
  EXPECT_FLOAT_EQ(AdsManager::RetryDelay(2), 4.0f);
  EXPECT_FLOAT_EQ(AdsManager::RetryDelay(5), 32.0f);
  EXPECT_FLOAT_EQ(AdsManager::RetryDelay(6), 60.0f);
  EXPECT_FLOAT_EQ(AdsManager::RetryDelay(100), 60.0f);

  engine::AdSdkSettings s = certainAds();
  s.interstitial.loadOutcomes = std::vector<std::string>(20, "no_fill");
  build(s);
  // The SDK starts at 0.1 s and answers each load 0.1 s later; the retries wait 2, 4, 8, ... s.
  auto loads = [&] { return sdk->units()[1].loads; };
  // The counter above picks the unit by position, so its id is confirmed before the numbers are
  // trusted.
  ASSERT_EQ(sdk->units()[1].id, "snipdrop-interstitial");
  EXPECT_EQ(loads(), 1);
  // Stops short of the first retry, and the 0.6 s after it steps past. The later pairs bracket the
  // 4 s and 8 s waits in the same way.
  seconds(1.6);
  EXPECT_EQ(loads(), 1);
  seconds(0.6);
  EXPECT_EQ(loads(), 2);
  seconds(3.5);
  EXPECT_EQ(loads(), 2);
  seconds(0.6);
  EXPECT_EQ(loads(), 3);
  // Thirty real seconds with game time at 0 would be far more than the 8 s wait; the load count
  // has to stand still.
  world->time().timeScale = 0.0f;
  seconds(30.0);
  EXPECT_EQ(loads(), 3) << "retries wait on game time";
  world->time().timeScale = 1.0f;
  seconds(7.5);
  EXPECT_EQ(loads(), 3);
  seconds(0.6);
  EXPECT_EQ(loads(), 4);
  // From the fourth failure the waits are 16, 32 and 60 s, so further loads come after roughly 16,
  // 48 and 108 s and the total stays within 8. A retry every 2 s would have added dozens.
  seconds(120.0);
  EXPECT_LE(loads(), 8) << "a minute at most between retries, not every 2 s";
}

// The second request waits for its delay of 1 s. The two that follow join it: they are answered
// true, bring no ad of their own and do not shorten the wait, not even the forced one with 0.5 s.
TEST_F(AdsManagerTest, ASecondRequestDuringADelayedShowKeepsBothContinuations) {
  build(certainAds(), {}, [](AdsManager& a) { a.delayInterstitialOverride = 0.0f; });
  ads->ShowInterstitial([] {});
  std::vector<int> order;
  EXPECT_TRUE(ads->ShowInterstitial([&] { order.push_back(1); }, 1.0f));
  EXPECT_TRUE(ads->ShowInterstitial([&] { order.push_back(2); }));
  EXPECT_TRUE(ads->ShowInterstitial([&] { order.push_back(3); }, 0.5f, true));
  seconds(0.9);
  EXPECT_FALSE(ads->interstitialVisible()) << "still waiting for the delay";
  // Now 1.1 s after the delayed request. The ad is up, and the three continuations are still held
  // until it closes, when they run in the order of the requests.
  seconds(0.2);
  EXPECT_TRUE(ads->interstitialVisible());
  EXPECT_TRUE(order.empty());
  closeAd();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  frames(10);
  EXPECT_EQ(order.size(), 3u);
  EXPECT_EQ(store->GetInterstitialsNb(), 1) << "one ad for the three requests";
}

// A failed display is still answered true, because a video was ready when asked for; the
// continuation then learns through false that there is no reward.
struct RewardedCase {
  const char* name;
  std::vector<std::string> displayOutcomes;
  double watch;   ///< real seconds before the close button is tapped
  bool shown;     ///< ShowRewarded's answer
  bool reward;    ///< what the continuation gets
};

class RewardedRules : public HubAdsFixture, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedRules, TheContinuationGetsTheRewardOnlyWhenEarned) {
  const RewardedCase& c = GetParam();
  engine::AdSdkSettings s = certainAds();
  s.rewarded.displayOutcomes = c.displayOutcomes;
  build(s);
  // A value other than 1 shows whether the manager restores the scale it found or just resets it.
  world->time().timeScale = 0.5f;
  std::vector<bool> got;
  EXPECT_EQ(ads->ShowRewarded([&](bool r) { got.push_back(r); }), c.shown);
  frames(1);
  // Skipped when the display fails; the expectations after the block hold for both outcomes.
  if (ads->rewardedVisible()) {
    EXPECT_EQ(world->time().timeScale, 0.0f);
    EXPECT_EQ(store->GetRewardedsNb(), 1);
    EXPECT_EQ(event("rewarded_show"), 1);
    // The video counts real time, since the game's own time scale is 0 here. 5.1 s passes the
    // reward at 5 s and 2.0 s does not.
    seconds(c.watch);
    ASSERT_NE(sdk->visibleCloseButton(), nullptr);
    tap(*sdk->visibleCloseButton());
  }
  EXPECT_EQ(got, std::vector<bool>{c.reward});
  EXPECT_EQ(world->time().timeScale, 0.5f);
  EXPECT_FALSE(sound->IsMusicPaused());
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedRules,
                         ::testing::Values(RewardedCase{"WatchedToTheEnd", {}, 5.1, true, true},
                                           RewardedCase{"ClosedBeforeTheReward", {}, 2.0, true, false},
                                           RewardedCase{"DisplayFailure", {"fail"}, 0.0, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsManagerTest, WithoutAVideoTheAnswerIsFalseAtOnceAndTheMusicPlaysOn) {
  engine::AdSdkSettings s = certainAds();
  // Five failures in a row keep the unit empty, so the request meets a manager with no video
  // ready.
  s.rewarded.loadOutcomes = std::vector<std::string>(5, "no_fill");
  build(s);
  std::vector<bool> got;
  EXPECT_FALSE(ads->ShowRewarded([&](bool r) { got.push_back(r); }));
  EXPECT_EQ(got, std::vector<bool>{false});
  EXPECT_FALSE(sound->IsMusicPaused());
}

TEST_F(AdsManagerTest, ARequestWhileAVideoIsUpLeavesItsContinuationAlone) {
  build();
  std::vector<std::string> got;
  EXPECT_TRUE(ads->ShowRewarded([&](bool r) { got.push_back(r ? "first:true" : "first:false"); }));
  frames(1);
  // Both requests are refused while the video is up, even the forced one, and their continuations
  // run at once. The first one's continuation must stay stored, or the player would lose the
  // reward.
  EXPECT_FALSE(ads->ShowRewarded([&](bool r) { got.push_back(r ? "second:true" : "second:false"); }));
  EXPECT_FALSE(ads->ShowInterstitial([&] { got.push_back("interstitial"); }, -1.0f, true));
  EXPECT_EQ(got, (std::vector<std::string>{"second:false", "interstitial"}));
  seconds(5.1);
  closeAd();
  EXPECT_EQ(got, (std::vector<std::string>{"second:false", "interstitial", "first:true"}));
}

TEST_F(AdsManagerTest, MusicResumesAfterAnAdOnlyWhenAllowed) {
  build(certainAds(), {}, [](AdsManager& a) { a.delayInterstitialOverride = 0.0f; });
  ads->ShowInterstitial([] {});
  // The setting changes after the arming request and before the ad, so the close has to look at
  // the current value instead of resuming by habit.
  store->SetSoundMusic(false);  // switched off in the settings before the ad
  ads->ShowInterstitial([] {});
  frames(1);
  EXPECT_TRUE(sound->IsMusicPaused());
  closeAd();
  EXPECT_TRUE(sound->IsMusicPaused()) << "music the player switched off stays off";
}

TEST_F(AdsManagerTest, EveryDisplayClickAndPaidImpressionReachesAnalytics) {
  engine::AdSdkSettings s = certainAds();
  s.interstitial.revenueMin = s.interstitial.revenueMax = 0.025;
  build(s, {}, [](AdsManager& a) { a.delayInterstitialOverride = 0.0f; });
  EXPECT_EQ(event("banner_show"), 1) << "the banner loaded";
  ASSERT_EQ(analytics->GetSession().ads_banner.size(), 1u) << "shown at start, it paid once";
  ads->ShowInterstitial([] {});
  ads->ShowInterstitial([] {});
  frames(1);
  tap(*sdk->adActionButton());
  // The banner still exists under the full-screen ad, but its click is made after the close.
  ASSERT_NE(sdk->bannerButton(), nullptr);
  closeAd();
  tap(*sdk->bannerButton());
  ads->ShowRewarded([](bool) {});
  frames(1);
  tap(*sdk->adActionButton());
  closeAd();
  EXPECT_EQ(event("interstitial_show"), 1);
  EXPECT_EQ(event("interstitial_click"), 1);
  EXPECT_EQ(event("banner_click"), 1);
  EXPECT_EQ(event("rewarded_show"), 1);
  EXPECT_EQ(event("rewarded_click"), 1);
  const SessionData& session = analytics->GetSession();
  ASSERT_EQ(session.ads_interstitial.size(), 1u);
  ASSERT_EQ(session.ads_rewarded.size(), 1u);
  const AdData& d = session.ads_interstitial[0];
  EXPECT_NEAR(d.revenue, 0.025, 1e-6);
  EXPECT_EQ(d.country_code, "FR");
  EXPECT_EQ(d.ad_unit_id, "snipdrop-interstitial");
  // These fields are optional; the fallback makes a missing value fail the check just like an
  // empty one.
  EXPECT_FALSE(d.network_name.value_or("").empty());
  EXPECT_FALSE(d.network_placement.value_or("").empty());
  EXPECT_FALSE(d.creative_id.value_or("").empty());
  EXPECT_EQ(session.ads_banner[0].placement, "MY_BANNER_PLACEMENT");
}

TEST_F(AdsManagerTest, PaidRecordsMadeAheadForALevelWriteWhatAFreshRecordWrites) {
  build(certainAds(), {}, [](AdsManager& a) { a.delayInterstitialOverride = 0.0f; });
  std::vector<AdData> fresh;
  // For each paid impression the listener builds a second record from the same event, which serves
  // as the reference for the one the session kept.
  sdk->interstitialEvents().revenuePaid.addListener(
      [&](const std::string& unit, const engine::AdInfo& info) { fresh.push_back(ads->OnAdRevenuePaidEvent(unit, info)); });
  ads->ShowInterstitial([] {});
  for (int i = 0; i < 3; ++i) {
    // Called before each display, so the kept records come from those made ahead.
    analytics->PrepareLevelRecords();
    ads->ShowInterstitial([] {});
    frames(1);
    closeAd();
    seconds(0.2);
  }
  const std::vector<AdData>& kept = analytics->GetSession().ads_interstitial;
  ASSERT_EQ(kept.size(), 3u);
  ASSERT_EQ(fresh.size(), 3u);
  // Compares the written text, so a field left over from an earlier use of a record would show, as
  // would a missing one.
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(ToJsonText(kept[i].ToJson()), ToJsonText(fresh[i].ToJson())) << i;
}

TEST_F(AdsManagerTest, EventCountersMadeAheadCountLikeFreshOnes) {
  build(certainAds());
  analytics->PrepareLevelRecords();
  // What the session counts meanwhile on its own (a banner shown) is expected as it stands.
  SessionData expected;
  // Starts from a copy of the counts the session already has, then the same additions are made by
  // hand and both sides are compared as text.
  expected.events = analytics->GetSession().events;
  auto count = [&](const std::string& name, int n) { expected.events[name] += n; };
  // More new names than a level has counters made ahead for, some counted twice.
  analytics->InterstitialShow();
  analytics->BannerClick();
  analytics->InterstitialShow();
  // Five different keys with 1 counted twice: a repeated name must raise its counter and not open
  // a new one.
  for (int key : {3, 1, 12, 1, 7, 0}) analytics->AddCustomEvent(key);
  // Preparing again halfway must keep the counts so far. Key 3 shows it: one before this call and
  // five after it make 6.
  analytics->PrepareLevelRecords();
  analytics->RewardedShow();
  analytics->AddCustomEvent(3, 5);
  count("interstitial_show", 2);
  count("banner_click", 1);
  for (int key : {3, 1, 12, 1, 7, 0}) count("custom_event_" + std::to_string(key), 1);
  count("rewarded_show", 1);
  count("custom_event_3", 5);
  EXPECT_EQ(analytics->GetSession().ToJson()["events"].dump(), expected.ToJson()["events"].dump());
  EXPECT_EQ(analytics->GetSession().events.at("custom_event_3"), 6);
  EXPECT_EQ(analytics->GetSession().events.at("interstitial_show"), 2);
}

TEST_F(AdsManagerTest, TheTenthInterstitialSendsItsMilestone) {
  build(certainAds(), {}, [](AdsManager& a) { a.delayInterstitialOverride = 0.0f; });
  // Arms the interval and is not counted, so the ten rounds below give exactly ten displays.
  ads->ShowInterstitial([] {});
  for (int i = 0; i < 10; ++i) {
    ads->ShowInterstitial([] {});
    frames(1);
    closeAd();
    // Time for the next ad to load; without it the following round could find none ready and the
    // count would fall short.
    seconds(0.2);
  }
  EXPECT_EQ(store->GetInterstitialsNb(), 10);
  EXPECT_EQ(prefs.getInt("INTERSTITIALS_NB1", 0), 10);
}

TEST_F(AdsManagerTest, AnUnknownAdUnitGivesOneWarningAndTheGamePlaysOnWithoutIt) {
  engine::AdSdkSettings s = certainAds();
  // The game's configuration still names this unit, but the network no longer knows it.
  s.adUnits.erase("snipdrop-interstitial");
  // Capturing begins before the build, because the warning may come during startup.
  engine::LogCapture log;
  build(s, {}, [](AdsManager& a) { a.delayInterstitialOverride = 0.0f; });
  seconds(30.0);
  int lines = 0;
  for (const auto& l : log.lines()) lines += l.text.find("does not know the interstitial ad unit") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // The banner and the rewarded unit remain. Thirty seconds would have left room for several
  // retries.
  EXPECT_EQ(sdk->units().size(), 2u) << "no retry of a unit the network refused";
  EXPECT_FALSE(ads->IsInterstitialEnabled());
  int runs = 0;
  ads->ShowInterstitial([&] { ++runs; });
  ads->ShowInterstitial([&] { ++runs; }, -1.0f, true);
  // No frame runs between the requests and this check, so both continuations ran inside their
  // calls, the forced one included.
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(ads->IsRewardedEnabled()) << "the other formats work";
}

TEST_F(AdsManagerTest, AGameWithoutABannerWarnsOnceHoweverOftenItAsks) {
  engine::LogCapture log;
  build(certainAds(), [](PGConfig& c) { c.AndroidBanner.clear(); });
  // Five requests that alternate between hiding and showing; the warning must not repeat with
  // them.
  for (int i = 0; i < 5; ++i) ads->HideBanner(i % 2 == 0);
  size_t warnings = 0;
  for (const auto& l : log.lines()) warnings += l.text == "[Ludora][CONFIG][Ads] not init";
  EXPECT_EQ(warnings, 1u);
  EXPECT_FALSE(ads->IsBannerEnabled());
}

TEST_F(AdsManagerTest, NoAdUnitAtAllStartsNothing) {
  engine::World w;
  engine::LogCapture log;
  engine::AdSdk& s = w.addSystem<engine::AdSdk>(w, certainAds());
  AdsManager& a = w.createObject("Ads").addComponent<AdsManager>();  // no hub: the default record has no unit
  EXPECT_TRUE(log.contains("[Ludora][CONFIG][Ads] not init"));
  // Sixty frames give the network ample time to start, so it staying uninitialized shows that the
  // manager did not ask for it.
  for (int i = 0; i < 60; ++i) w.runFrame(kFrame);
  EXPECT_FALSE(s.isInitialized());
  int runs = 0;
  EXPECT_FALSE(a.ShowInterstitial([&] { ++runs; }, 0.0f, true));
  // A reward would add 10 and a refusal adds 1. The total of 2 is therefore one interstitial
  // continuation plus one video answered without reward.
  EXPECT_FALSE(a.ShowRewarded([&](bool r) { runs += r ? 10 : 1; }));
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace snipdrop::test
