/*
 * Starts the service hub against a loopback backend and checks how the attribution and social
 * adapters start, and how the cross-promotion box fetches, shows and reports ads. The attribution
 * tests read the SDK calls back from events.jsonl; the box tests compare event counts in the
 * backend's store. Config, stored preferences and the settings file have to be in place before
 * build, because the hub starts and runs its first frame there.
 */
#include "tests/services/analytics/ServiceFixture.h"

#include "engine/platform/UrlOpener.h"
#include "engine/sdk/video/VideoPlayer.h"

namespace snipdrop::test {
namespace {

class AttributionTest : public ServiceFixture {
 protected:
  // Parses the file afresh on each call, so the result is a snapshot that lacks SDK calls made
  // later. If the file does not exist yet, the list is empty.
  std::vector<std::string> sdkCalls() {
    std::vector<std::string> out;
    std::ifstream in(data.file("events.jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["event"]);
    return out;
  }
  bool called(const std::string& name) {
    const auto calls = sdkCalls();
    return std::find(calls.begin(), calls.end(), name) != calls.end();
  }
};

TEST_F(AttributionTest, BothAdaptersStartInOrderAndOnlyTheDeeplinkSdkTakesEvents) {
  build(false);
  MmpManager& mmp = *hub->mmpManager();
  ASSERT_TRUE(mmp.IsInit()) << "the ad controller starts attribution";
  ASSERT_EQ(mmp.adapters().size(), 2u);
  EXPECT_EQ(mmp.adapters()[0], mmp.adjustManager.get());
  mmp.SendEvent("level_finished");
  const auto calls = sdkCalls();
  // A name that was not recorded gets the position calls.size(), so a missing adjust.start fails
  // the comparison below.
  const auto pos = [&](const char* n) { return std::find(calls.begin(), calls.end(), n) - calls.begin(); };
  EXPECT_LT(pos("adjust.start"), pos("tenjin.connect"));
  EXPECT_TRUE(called("tenjin.sendEvent"));
  EXPECT_FALSE(called("adjust.trackEvent"));
}

TEST_F(AttributionTest, TheStoredConsentReachesTheSdksBeforeTheyReport) {
  // The refusals are stored before build so that the adapters find them at start-up. The opt-out
  // has to be recorded ahead of connect.
  prefs.setInt("GDPR_ANALYTICS1", 0);
  prefs.setInt("GDPR_ADS1", 0);
  config["FbAppId"] = "snipdrop-social-app";
  build(false);
  frames(2);
  const auto* tenjin = hub->mmpManager()->tenjinManager->sdk();
  ASSERT_NE(tenjin, nullptr);
  EXPECT_TRUE(tenjin->optedOut());
  EXPECT_FALSE(hub->mmpManager()->adjustManager->sdk()->consent());
  EXPECT_FALSE(hub->fbManager()->sdk()->advertiserIdCollection());
  const auto calls = sdkCalls();
  EXPECT_LT(std::find(calls.begin(), calls.end(), "tenjin.optOut"), std::find(calls.begin(), calls.end(), "tenjin.connect"));
  hub->mmpManager()->SetConsent(true);
  EXPECT_FALSE(tenjin->optedOut());
}

TEST_F(AttributionTest, BothSwitchesOffLeaveNoAdapterAndStillRaiseInit) {
  config["MmpAdjust"] = false;
  config["MmpTenjin"] = false;
  build(false);
  EXPECT_TRUE(hub->mmpManager()->adapters().empty());
  EXPECT_TRUE(hub->mmpManager()->IsInit());
  EXPECT_FALSE(hub->mmpManager()->tenjinManager->gameObject().activeSelf());
  EXPECT_EQ(analytics().GetMMP(), "");
}

TEST_F(AttributionTest, AMissingTokenWarnsAndStartsNothing) {
  config["MmpAdjustAppToken"] = "";
  engine::LogCapture log;
  build(false);
  EXPECT_TRUE(log.contains("[ADJUST] you active adjust but you forget the AppToken"));
  EXPECT_EQ(hub->mmpManager()->adjustManager->sdk(), nullptr);
}

TEST_F(AttributionTest, TheDeeplinkAnswerFillsTheRecordFromTheSettingsFile) {
  std::ofstream(data.file("sdk-settings.json"))
      << R"({"tenjin": {"deferred_deeplink": {"ad_network": "net", "clicked_tenjin_link": "TRUE", "is_first_session": "yes",
             "campaign_name": "spring"}}})";
  build(false);
  frames(2);
  const TenjinData& d = *hub->mmpManager()->tenjinManager->tenjinData;
  EXPECT_TRUE(d.is_init);
  EXPECT_EQ(d.ad_network, "net");
  EXPECT_EQ(d.campaign_name, "spring");
  EXPECT_FALSE(d.campaign_id.has_value()) << "absent keys stay null";
  EXPECT_TRUE(d.clicked_tenjin_link);
  EXPECT_FALSE(d.is_first_session) << "only \"true\" in any case counts";
}

TEST(TenjinBuckets, InterstitialAndRewardedCountsFallIntoTheirBits) {
  // Interstitial buckets run from 0 to 7 and rewarded ones are multiples of 8 up to 56, so the two
  // never share a bit: 14 interstitials give 3, 3 rewarded ads give 24, and together they make 27.
  // The pairs sit on the edges, such as 4 and 5.
  const std::pair<int, int> inters[] = {{-1, 0}, {0, 0}, {1, 1}, {4, 1}, {5, 2}, {14, 3}, {15, 4}, {20, 5}, {49, 6}, {50, 7}};
  for (auto [n, b] : inters) EXPECT_EQ(TenjinManager::InterBucket(n), b) << n;
  const std::pair<int, int> rewards[] = {{0, 0}, {1, 8}, {2, 16}, {3, 24}, {5, 32}, {10, 40}, {15, 48}, {20, 56}, {99, 56}};
  for (auto [n, b] : rewards) EXPECT_EQ(TenjinManager::RewardBucket(n), b) << n;
}

TEST_F(AttributionTest, TheSocialAdapterStartsOnlyWithAnAppIdAndItsHideCallbackFreezesTime) {
  engine::LogCapture log;
  build(false);
  EXPECT_TRUE(log.contains("[Ludora][CONFIG][Facebook] not init"));
  hub->fbManager()->OnHideGame(false);
  EXPECT_EQ(world->time().timeScale, 1.0f) << "disabled: untouched";

  // The changed id takes effect through a second build, which rewrites the config asset and
  // replaces the world and the hub.
  config["FbAppId"] = "snipdrop-social-app";
  build(false);
  frames(2);
  EXPECT_TRUE(called("social.activateApp"));
  hub->fbManager()->sdk()->notifyGameShown(false);
  EXPECT_EQ(world->time().timeScale, 0.0f);
  hub->fbManager()->sdk()->notifyGameShown(true);
  EXPECT_EQ(world->time().timeScale, 1.0f);
}

class CrossPromoTest : public ServiceFixture {
 protected:
  Ads& box() { return *BaseManager::crossPromo(); }
  // Alternates network waits with frames, since an answer that has arrived still needs a frame to
  // be delivered. It gives up after 300 rounds without failing, so callers check ad() themselves.
  void waitForAd() {
    for (int i = 0; i < 300 && !box().ad(); ++i) {
      http.wait(10);
      frames(1);
    }
  }
};

TEST_F(CrossPromoTest, TheFirstRequestCarriesNoAdAndLaterCallsCarryTheAdInOrder) {
  build();
  const std::string first = box().utilsAds->GetUrl("request");
  EXPECT_EQ(first.find("ads_"), std::string::npos);
  waitForAd();
  ASSERT_TRUE(box().ad());
  // The expected tail lists the device id before the video id, unlike the fields here: 12, 3, 7
  // come out as game 12, device 7, video 3. The ampersand in the key must become %26 or it would
  // split the query.
  box().setAd(AdJson{"k&", 12, 3, 7, "https://x", "", "n"});
  EXPECT_TRUE(box().utilsAds->GetUrl("display").ends_with("&ads_game_key=k%26&ads_game_id=12&ads_device_id=7&ads_video_id=3"));
  EXPECT_EQ(store.adEventCount("request"), 1);
}

TEST_F(CrossPromoTest, ShowPlaysOnceTheVideoIsPreparedAndHideAsksForTheNext) {
  build();
  engine::GameObject& b = box().gameObject();
  auto& player = b.addComponent<engine::VideoPlayer>();
  player.cacheFolder = data.file("cache");
  box().videoPlayer = engine::Ref<engine::VideoPlayer>(&player);
  box().Hide();  // before any Play: no request (the start-up one is under way)
  box().Show();
  waitForAd();
  ASSERT_TRUE(box().ad());
  // Preparing the video needs both network progress and frames, so the loop drives the two
  // together.
  for (int i = 0; i < 300 && !player.isPrepared(); ++i) {
    http.wait(10);
    frames(1);
  }
  ASSERT_TRUE(player.isPrepared());
  EXPECT_EQ(player.frameCount(), 12);
  frames(1);
  EXPECT_TRUE(box().onScreen());
  EXPECT_TRUE(player.isPlaying());
  frames(30);
  EXPECT_GT(player.frame(), 0) << "frames advance in real time";
  settle();
  EXPECT_EQ(store.adEventCount("display"), 1);
  EXPECT_EQ(store.adEventCount("request"), 1);
  // Now that the video has played, hiding asks for the next ad, which takes the request count from
  // 1 to 2.
  box().Hide();
  EXPECT_FALSE(box().onScreen());
  settle();
  EXPECT_EQ(store.adEventCount("request"), 2);
}

TEST_F(CrossPromoTest, AClickReportsThenOpensOnlyAWebLink) {
  std::vector<std::string> opened;
  engine::ProgramLauncher previous = engine::setUrlLauncher([&](const std::string&, const std::vector<std::string>& args) {
    opened.push_back(args.at(0));
    return true;
  });
  build();
  waitForAd();
  ASSERT_TRUE(box().ad());
  box().OnClick();
  EXPECT_EQ(opened, std::vector<std::string>{"https://games.ludora.example/stackcity"});
  // A link that is not a web address is reported as a click but not opened: two clicks are stored,
  // one launch is recorded.
  box().setAd(AdJson{"k", 1, 1, 1, "javascript:alert(1)", "", "n"});
  box().OnClick();
  EXPECT_EQ(opened.size(), 1u);
  settle();
  EXPECT_EQ(store.adEventCount("click"), 2);
  // The lambda holds a reference to opened, which dies with this test, so the earlier launcher has
  // to go back in.
  engine::setUrlLauncher(previous);
}

TEST_F(CrossPromoTest, FailedRequestsBackOffAndNoGameIdSendsNothing) {
  backendServer->setFault(backend::Fault::Status500);
  build();
  EXPECT_FLOAT_EQ(box().retryDelay(), Ads::kFirstRetrySeconds);
  settle();
  EXPECT_FLOAT_EQ(box().retryDelay(), 2 * Ads::kFirstRetrySeconds);
  // Six seconds of game time let the second attempt run and fail, doubling the delay from 2 to 4
  // times the first. The eleven seconds further down cover that longer wait, and the success there
  // resets the delay.
  frames(6 * 60);
  settle();
  EXPECT_FLOAT_EQ(box().retryDelay(), 4 * Ads::kFirstRetrySeconds);
  backendServer->setFault(backend::Fault::None);
  frames(11 * 60);
  waitForAd();
  EXPECT_TRUE(box().ad());
  EXPECT_FLOAT_EQ(box().retryDelay(), Ads::kFirstRetrySeconds);

  config["gamePgId"] = "";
  const int64_t before = store.adEventCount("request");
  build();
  frames(10);
  settle();
  EXPECT_EQ(store.adEventCount("request"), before);
  EXPECT_EQ(http.inFlight(), 0u);
}

}  // namespace
}  // namespace snipdrop::test
