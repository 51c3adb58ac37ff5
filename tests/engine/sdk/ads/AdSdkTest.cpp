/*
 * Takes the ad SDK through its life in simulated frames: start, loads, shows, payments, banner
 * refresh and the debugger list. A typical test starts it, acts, steps some frames and compares
 * the journal, so the order of events matters as well as their presence. Results are made certain
 * by fixed latencies and fill rates or by a scripted list of outcomes; the seed test leaves them
 * to chance on purpose. Tests about the time before the start use make, since start would wait and
 * clear the journal.
 */
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "engine/core/Log.h"

namespace engine::test {
namespace {

using AdSdkTest = AdSdkFixture;

TEST_F(AdSdkTest, StartsAfterItsLatencyAndReportsTheRegion) {
  AdSdkSettings s = certain();
  s.startLatency = 0.5f;
  make(s);
  AdSdkConfiguration seen;
  sdk->onSdkInitialized().addListener([&](const AdSdkConfiguration& c) { seen = c; });
  sdk->setSdkKey(kKey);
  sdk->initialize();
  // 24 frames are 0.4 s, short of the 0.5 s latency. The next wait ends at 36 frames, or 0.6 s.
  seconds(0.4);
  EXPECT_FALSE(sdk->isInitialized());
  EXPECT_FALSE(logged("started"));
  seconds(0.2);
  EXPECT_TRUE(sdk->isInitialized());
  EXPECT_EQ(count("started"), 1);
  EXPECT_EQ(seen.consentDialogState, ConsentDialogState::Applies);
  EXPECT_EQ(seen.countryCode, "FR");
  sdk->initialize();  // a second start changes nothing
  seconds(1.0);
  EXPECT_EQ(count("started"), 1);
}

TEST_F(AdSdkTest, WithoutAValidKeyItNeverStartsAndNeverShowsTheKey) {
  // The keys are an empty one, one that is a character short, and one of the right length that
  // ends in a character not allowed.
  for (const std::string& key : {std::string(), std::string(85, 'a'), std::string(85, 'a') + "!"}) {
    // Each key gets a fresh world, so nothing set by the key before it can carry over.
    World w;
    AdSdk& s = w.addSystem<AdSdk>(w, certain());
    LogCapture log;
    s.setSdkKey(key);
    s.initialize();
    // Two seconds, twenty times the start latency, so a start that was merely late would be seen.
    for (int i = 0; i < 120; ++i) w.runFrame(kFrame);
    EXPECT_FALSE(s.isInitialized()) << "key of " << key.size() << " characters";
    EXPECT_TRUE(log.contains("SDK key is missing or malformed"));
    // The empty key is left out because an empty text is found in any line.
    if (!key.empty()) {
      EXPECT_FALSE(log.contains(key));
    }
  }
  // 43 + 41 + 2 makes 86 characters, with letters, underscores, a hyphen and a digit all accepted.
  EXPECT_TRUE(AdSdk::isValidSdkKey(std::string(43, 'a') + std::string(41, '_') + "-9"));
}

struct LoadCase {
  const char* name;
  std::vector<std::string> outcomes;
  const char* event;
  bool ready;
};

class AdSdkLoadTest : public AdSdkFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AdSdkLoadTest, ALoadAnswersAfterItsLatency) {
  AdSdkSettings s = certain();
  s.interstitial.loadLatencyMin = s.interstitial.loadLatencyMax = 0.5f;
  // The script goes before the fill rate, which is 1 here and would otherwise fill every load.
  s.interstitial.loadOutcomes = GetParam().outcomes;
  start(s);
  sdk->loadInterstitial("inter");
  // 27 frames are 0.45 s, just under the latency. The six after them reach 0.55 s.
  seconds(0.45);
  EXPECT_TRUE(journal.empty()) << "nothing before the latency";
  seconds(0.1);
  EXPECT_EQ(journal, std::vector<std::string>{GetParam().event});
  EXPECT_EQ(sdk->isInterstitialReady("inter"), GetParam().ready);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AdSdkLoadTest,
                         ::testing::Values(LoadCase{"fill", {"fill"}, "loaded interstitial", true},
                                           LoadCase{"no_fill", {"no_fill"}, "loadFailed interstitial 204", false},
                                           LoadCase{"network", {"network_error"}, "loadFailed interstitial -1000", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdSdkTest, UnknownUnitsAndLoadsBeforeTheStartFail) {
  make();
  // The SDK has not been initialized, so the load is refused within a frame, without the usual
  // latency.
  sdk->loadInterstitial("inter");
  frames(1);
  EXPECT_EQ(journal, std::vector<std::string>{"loadFailed interstitial -5601"});
  journal.clear();
  sdk->setSdkKey(kKey);
  sdk->initialize();
  seconds(0.2);
  journal.clear();
  sdk->loadInterstitial("reward");  // a rewarded unit asked for as an interstitial
  sdk->loadRewardedAd("nope");
  frames(1);
  // A failure is reported under the format that was asked for, not the unit's own, so the rewarded
  // unit shows up as an interstitial. A unit of the wrong format gets the same code as one that
  // does not exist.
  EXPECT_EQ(journal, (std::vector<std::string>{"loadFailed interstitial -5603", "loadFailed rewarded -5603"}));
}

TEST_F(AdSdkTest, TheSameSeedGivesTheSameAds) {
  // Every run has its own world and SDK, so two runs differ in nothing but the seed. The trace
  // puts all random choices into one text that can be compared.
  auto run = [](uint32_t seed) {
    World w;
    AdSdkSettings s = certain();
    s.seed = seed;
    s.interstitial.fillRate = 0.5f;
    s.interstitial.loadLatencyMin = 0.05f;
    s.interstitial.loadLatencyMax = 0.5f;
    AdSdk& sdk = w.addSystem<AdSdk>(w, s);
    std::string trace;
    sdk.interstitialEvents().loaded.addListener([&](const std::string&, const AdInfo& a) {
      trace += a.networkName + "/" + a.creativeIdentifier + "/" + std::to_string(a.revenue) + " ";
    });
    sdk.interstitialEvents().loadFailed.addListener([&](const std::string&, const AdError&) { trace += "none "; });
    sdk.setSdkKey(kKey);
    sdk.initialize();
    // Half a second, well past the 0.1 s start latency, so the first load is not refused for
    // coming too early.
    for (int i = 0; i < 30; ++i) w.runFrame(kFrame);
    for (int load = 0; load < 20; ++load) {
      sdk.loadInterstitial("inter");
      // 40 frames are about 0.67 s, more than the longest latency of 0.5 s, so each load has been
      // answered before the next begins.
      for (int i = 0; i < 40; ++i) w.runFrame(kFrame);
      // A filled ad is shown and closed to use it up, so the next load asks for a new one. A
      // failed load leaves nothing to show.
      if (sdk.isInterstitialReady("inter")) {
        sdk.showInterstitial("inter");
        w.runFrame(kFrame);
        sdk.closeFullscreenAd();
        w.runFrame(kFrame);
      }
    }
    return trace;
  };
  const std::string a = run(7);
  EXPECT_EQ(a, run(7));
  EXPECT_NE(a, run(8));
  // Makes sure that chance played a part; if every load filled, equal traces would say less.
  EXPECT_NE(a.find("none"), std::string::npos) << "a fill rate of one half fails some loads";
  EXPECT_NE(a.find("/cr_"), std::string::npos);
}

TEST_F(AdSdkTest, ShowsThatCannotHappenReportADisplayFailure) {
  AdSdkSettings s = certain();
  s.interstitial.displayOutcomes = {"fail"};
  start(s);
  sdk->showInterstitial("inter");  // nothing loaded yet
  frames(1);
  // The code is -24 and not the scripted -4205, so a show with nothing loaded fails before the
  // script is looked at.
  EXPECT_EQ(journal, std::vector<std::string>{"displayFailed interstitial -24"});
  journal.clear();

  sdk->loadInterstitial("inter");
  sdk->loadRewardedAd("reward");
  seconds(0.2);
  journal.clear();
  sdk->showInterstitial("inter");  // the scripted failure
  frames(1);
  EXPECT_EQ(journal, std::vector<std::string>{"displayFailed interstitial -4205"});
  EXPECT_FALSE(sdk->isFullscreenAdShowing());
  EXPECT_FALSE(sdk->isInterstitialReady("inter")) << "a failed display uses the ad up";
  journal.clear();

  sdk->showRewardedAd("reward");
  sdk->showInterstitial("inter");  // while the video is up
  frames(1);
  // The interstitial was used up above, yet the code is -23 and not -24: an ad already on screen
  // is checked before readiness. Both calls fall in one frame, so the order here is that of the
  // calls.
  EXPECT_EQ(journal, (std::vector<std::string>{"displayed rewarded", "revenue rewarded", "displayFailed interstitial -23"}))
      << "events come in the order things happened";
}

TEST_F(AdSdkTest, EveryImpressionPaysOnceAndWithoutConsentPaysLess) {
  AdSdkSettings s = certain();
  // Equal ends fix the price, which lets the amounts be compared exactly.
  s.interstitial.revenueMin = s.interstitial.revenueMax = 0.02;
  start(s);
  // The pass with consent comes first, so it is entry 0 of the revenues and the one without is
  // entry 1.
  for (bool consent : {true, false}) {
    sdk->setHasUserConsent(consent);
    sdk->loadInterstitial("inter");
    seconds(0.2);
    sdk->showInterstitial("inter", "between_levels");
    frames(1);
    // Closes the ad directly, without waiting for its close button to appear.
    sdk->closeFullscreenAd();
    frames(1);
  }
  ASSERT_EQ(revenues.size(), 2u);
  EXPECT_DOUBLE_EQ(revenues[0].revenue, 0.02);
  // Half of 0.02, the price without consent.
  EXPECT_DOUBLE_EQ(revenues[1].revenue, 0.01);
  EXPECT_EQ(revenues[0].placement, "between_levels");
  EXPECT_EQ(revenues[0].adUnitIdentifier, "inter");
  EXPECT_FALSE(revenues[0].networkName.empty());
  EXPECT_EQ(count("hidden interstitial"), 2);
}

TEST_F(AdSdkTest, TheBannerLoadsShowsPaysAndRefreshes) {
  AdSdkSettings s = certain();
  s.bannerRefresh = 30.0f;
  start(s);
  sdk->createBanner("banner", BannerPosition::BottomCenter);
  sdk->setBannerPlacement("banner", "MY_BANNER_PLACEMENT");
  // Creating the banner starts its load; no load call is needed, and 0.2 s outlasts the latency.
  seconds(0.2);
  EXPECT_EQ(journal, std::vector<std::string>{"loaded banner"});
  EXPECT_EQ(sdk->bannerButton(), nullptr) << "created hidden";
  sdk->showBanner("banner");
  frames(1);
  ASSERT_NE(sdk->bannerButton(), nullptr);
  // The banner pays when it is first shown, not when it loads.
  EXPECT_EQ(count("revenue banner"), 1);
  EXPECT_EQ(revenues.back().placement, "MY_BANNER_PLACEMENT");
  tap(*sdk->bannerButton());
  EXPECT_EQ(count("clicked banner"), 1);
  // Long enough for the 30 s interval and the 0.1 s load after it, and too short for a second
  // refresh.
  seconds(30.5);
  EXPECT_EQ(count("loaded banner"), 2) << "a shown banner refreshes";
  EXPECT_EQ(count("revenue banner"), 2);
  sdk->hideBanner("banner");
  frames(1);
  EXPECT_EQ(sdk->bannerButton(), nullptr);
  // Longer than the interval, so a refresh that went on while hidden would be counted.
  seconds(31.0);
  EXPECT_EQ(count("loaded banner"), 2) << "a hidden banner does not refresh";
}

TEST_F(AdSdkTest, TheDebuggerListsEveryUnitWithItsState) {
  AdSdkSettings s = certain();
  // Makes the rewarded load fail, so the list has one ready unit and one failed unit to show.
  s.rewarded.loadOutcomes = {"no_fill"};
  start(s);
  sdk->loadInterstitial("inter");
  sdk->loadRewardedAd("reward");
  seconds(0.2);
  sdk->openDebugger();
  frames(1);
  ASSERT_TRUE(sdk->isDebuggerOpen());
  std::vector<std::string> rows = sdk->debuggerRows();
  // The banner unit is in the settings too, but this test neither creates nor loads it, and it has
  // no row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("INTERSTITIAL   inter\nready"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("REWARDED   reward\nfailed (no fill)"), std::string::npos) << rows[1];
  sdk->showInterstitial("inter");
  frames(1);
  // The rows are a copy of the state at the time of the call, so they are fetched again.
  rows = sdk->debuggerRows();
  EXPECT_NE(rows[0].find("on screen"), std::string::npos) << "kept up to date: " << rows[0];
  EXPECT_NE(rows[0].find("shown 1"), std::string::npos);
  // The interstitial has been up for one frame and its own button comes after three seconds, so
  // the one found here must be the debugger's.
  ASSERT_NE(sdk->visibleCloseButton(), nullptr) << "the debugger's close button comes first";
  tap(*sdk->visibleCloseButton());
  EXPECT_FALSE(sdk->isDebuggerOpen());
  EXPECT_TRUE(sdk->isFullscreenAdShowing()) << "closing the debugger leaves the ad";
}

}  // namespace
}  // namespace engine::test
