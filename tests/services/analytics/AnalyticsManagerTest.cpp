/*
 * Plays sessions through the analytics manager and checks the records that end up in a real
 * backend's store. A pause or a quit closes the session and puts its record in the outbox, which
 * delivers it, or keeps it for a later try while the backend fails; a resume opens the next
 * session. Game time comes from stepped frames and retry time from a clock moved by hand, so the
 * expected numbers do not depend on the machine's speed.
 */
#include "tests/services/analytics/ServiceFixture.h"

#include "backend/SessionSchema.h"

namespace snipdrop::test {
namespace {

class AnalyticsTest : public ServiceFixture {
 protected:
  // Settles after pausing, so that tests can look at the store or the outbox straight away.
  // resume() does not settle.
  void pause() {
    world->setApplicationPaused(true);
    settle();
  }
  void resume() { world->setApplicationPaused(false); }
};

// The member names of an object, in the order they appear.
std::vector<std::string> keys(const nlohmann::ordered_json& j) {
  std::vector<std::string> out;
  for (const auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

TEST_F(AnalyticsTest, AWonGameIsPostedInTheRecordsKeyOrderAndTheBackendTakesIt) {
  build();
  frames(20);
  hub->OnGameStarted(3);
  frames(60);
  hub->OnGameFinished(true, 120.0f);
  analytics().AddCustomEvent(3);
  analytics().AddCustomEvent(3);
  // The amount adds to the same counter: 1 + 1 + 5 = 7. The ids 16 and -1 leave no entry in the
  // record.
  analytics().AddCustomEvent(3, 5);
  analytics().AddCustomEvent(16);
  analytics().AddCustomEvent(-1);
  pause();
  const nlohmann::ordered_json r = lastSession();
  ASSERT_FALSE(r.is_null()) << "the backend holds the session";
  // Parsed again into the plain json type for the validator, whose empty result means that it
  // found no error.
  EXPECT_EQ(backend::validateSessionRecord(nlohmann::json::parse(r.dump())), "");
  EXPECT_EQ(keys(r), (std::vector<std::string>{"device_key", "device_platform", "device_advertising_id", "device_model",
                                               "device_os_version", "device_memory_size", "device_processor_count",
                                               "device_processor_frequency", "device_processor_type", "game_key",
                                               "game_version", "game_ab_testing", "sdk_version", "session"}));
  const auto& s = r["session"];
  EXPECT_EQ(keys(s), (std::vector<std::string>{"key", "is_first", "nb_start", "nb_win", "nb_lose", "playtime", "time_load",
                                               "time_no_ads", "time_ads", "fps", "fps_no_ads", "fps_ads",
                                               "app_tracking_status", "push_notif_status", "tenjin", "bundleID", "mmp",
                                               "mediation", "installerName", "events", "games", "inApps",
                                               "ads_interstitial", "ads_rewarded", "ads_banner"}));
  EXPECT_EQ(keys(s["tenjin"]), (std::vector<std::string>{"is_init", "advertising_id", "ad_network", "campaign_id",
                                                        "campaign_name", "site_id", "referrer", "deferred_deeplink_url",
                                                        "clicked_tenjin_link", "is_first_session"}));
  ASSERT_EQ(s["games"].size(), 1u);
  EXPECT_EQ(keys(s["games"][0]), (std::vector<std::string>{"level", "score", "status", "playtime"}));
  EXPECT_EQ(s["games"][0]["level"], 3);
  EXPECT_EQ(s["games"][0]["score"], 120.0);
  EXPECT_EQ(s["games"][0]["status"], "WIN");
  // 60 frames of 1/60 s make 1000 ms; the tolerance of 1 absorbs rounding in the summed frame
  // times.
  EXPECT_NEAR(s["games"][0]["playtime"].get<int>(), 1000, 1);
  // A game counts under its final status: once won, it is in nb_win and no longer in nb_start.
  EXPECT_EQ(s["nb_start"], 0);
  EXPECT_EQ(s["nb_win"], 1);
  EXPECT_EQ(s["events"], nlohmann::ordered_json({{"custom_event_3", 7}}));
  EXPECT_EQ(s["mmp"], "ADJUST");
  EXPECT_EQ(s["mediation"], "APPLOVIN");
  EXPECT_EQ(s["is_first"], true);
  EXPECT_EQ(s["fps"], 60);
  EXPECT_EQ(s["key"].get<std::string>().size(), 36u);
  EXPECT_TRUE(s["tenjin"]["is_init"]) << "the deferred deeplink answer arrived during the session";
  EXPECT_EQ(outbox.size(), 0u);
}

TEST_F(AnalyticsTest, APauseAtLaunchPostsAnEmptySessionAndAResumeOpensANewOne) {
  build();
  pause();
  ASSERT_EQ(store.sessionCount(), 1);
  // Kept as a copy, because its key is compared with the second session's at the end.
  nlohmann::ordered_json first = lastSession();
  EXPECT_TRUE(first["session"]["games"].empty());
  EXPECT_EQ(first["session"]["nb_start"], 0);
  // With no events the member must be an empty object, not null or absent.
  EXPECT_EQ(first["session"]["events"], nlohmann::ordered_json::object());
  pause();
  EXPECT_EQ(store.sessionCount(), 1) << "a second pause posts nothing";
  resume();
  frames(30);
  pause();
  ASSERT_EQ(store.sessionCount(), 2);
  EXPECT_NE(lastSession()["session"]["key"], first["session"]["key"]);
}

TEST_F(AnalyticsTest, GamesOpenAtAPauseArePostedAsStartedAndTheirLateFinishIsIgnored) {
  build();
  hub->OnGameStarted(1);
  // Starting level 2 closes the timing of level 1, yet level 1 stays in the list as started, so
  // two games are posted.
  analytics().OnGameStarted(2);  // a start without a finish
  frames(30);
  pause();
  auto s = lastSession()["session"];
  ASSERT_EQ(s["games"].size(), 2u);
  EXPECT_EQ(s["games"][0]["status"], "START");
  EXPECT_EQ(s["games"][0]["playtime"], 0) << "set at the second start, which came at once";
  EXPECT_EQ(s["games"][1]["status"], "START");
  EXPECT_NEAR(s["games"][1]["playtime"].get<int>(), 500, 1) << "measured up to the pause";
  EXPECT_EQ(s["nb_start"], 2);
  resume();
  // The pause took the open games with it, so the new session has none for this finish to apply
  // to.
  analytics().OnGameFinished(true);
  pause();
  EXPECT_EQ(lastSession()["session"]["nb_win"], 0);
}

TEST_F(AnalyticsTest, QuitEndsTheSessionLikeAPause) {
  build();
  hub->OnGameStarted(5);
  frames(10);
  world->shutdown();
  // The session ends through shutdown() here, not through pause() with its settling, so the outbox
  // is drained directly before the store is read.
  outbox.drain(3000);
  ASSERT_EQ(store.sessionCount(), 1);
  EXPECT_EQ(lastSession()["session"]["games"][0]["level"], 5);
}

TEST_F(AnalyticsTest, FrameRatesAndRoundingHalvesToEven) {
  // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2; 2.4999 and 2.5001 lie off
  // the tie and round to the nearest.
  const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {2.4999, 2}, {2.5001, 3}, {0.0, 0}};
  for (const auto& [v, r] : cases) EXPECT_EQ(AnalyticsManager::RoundHalfEven(v), r) << v;
  build();
  // With no frames there is no time to divide by, and the answer must be 0.
  EXPECT_EQ(analytics().GetFps(), 0) << "no frames counted yet";
  EXPECT_EQ(analytics().GetFpsAds(), 0);
  frames(10 + 120);
  EXPECT_EQ(analytics().GetFps(), 60);
  EXPECT_EQ(analytics().GetFpsNoAds(), 60);
  pause();
  resume();
  frames(60);
  pause();
  // The two stretches come to 190 frames, about 3.17 s, which rounds to 3. The second session
  // alone would give 1.
  EXPECT_EQ(lastSession()["session"]["time_no_ads"], 3) << "totals run over the whole launch";
}

TEST_F(AnalyticsTest, ABackendDownThenUpGetsEachSessionOnce) {
  // Stopped before the build, so even the first post finds nobody listening.
  backendServer->stop();
  build();
  hub->OnGameStarted(1);
  pause();
  EXPECT_EQ(outbox.size(), 1u);
  resume();
  pause();
  EXPECT_EQ(outbox.size(), 2u);
  // The backend comes back (the same data) and the outbox's next tries go through.
  backendServer = std::make_unique<backend::BackendServer>(store, backend::BackendConfig::defaults());
  // It has to be the same port, since the client keeps posting to the address it was built with.
  ASSERT_EQ(backendServer->startInBackground("127.0.0.1", port), port);
  // Moves the clock 960,000 ms on, so the waiting rows become due without real waiting.
  clock.advanceMs(16LL * 60 * 1000);
  settle();
  EXPECT_EQ(outbox.size(), 0u);
  EXPECT_EQ(store.sessionCount(), 2);
}

TEST_F(AnalyticsTest, AFailingBackendNeverBlocksAFrameAndLosesNothing) {
  // The bound equals the number of sessions posted below, so none has to be dropped to make room.
  outbox.setSettings({.maxRows = 3});
  engine::HttpSettings quick;
  quick.requestTimeoutMs = 200;
  http.setSettings(quick);
  build();
  for (backend::Fault f : {backend::Fault::Status500, backend::Fault::Stall, backend::Fault::Malformed}) {
    backendServer->setFault(f, 5000);
    pause();
    resume();
    for (int i = 0; i < 20; ++i) {
      // Measured in real time, not on the fixture's clock. The limit of 150 ms is also under the
      // 200 ms request timeout, so a frame that waited for a stalled request would fail.
      const auto before = std::chrono::steady_clock::now();
      frames(1);
      // Far below the stall: the frame never waits for the network.
      EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(150));
    }
    clock.advanceMs(60'000);
  }
  // A spoiled 200 still means the backend has it; the others wait, within the bound.
  EXPECT_LE(outbox.size(), 3u);
  backendServer->setFault(backend::Fault::None);
  clock.advanceMs(16LL * 60 * 1000);
  settle();
  // A second round gives any row still waiting after the first another chance to be sent.
  clock.advanceMs(16LL * 60 * 1000);
  settle();
  EXPECT_EQ(outbox.size(), 0u);
  // The loop pauses three times, and the session opened by its last resume is never closed, so a
  // count above 3 would mean that a retry was stored twice.
  EXPECT_EQ(store.sessionCount(), 3) << "the 500 and the stalled session arrive too, each once";
}

}  // namespace
}  // namespace snipdrop::test
