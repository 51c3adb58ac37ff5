/*
 * Checks the session record rules, the HTTP backend and the reading of its config. goldenRecord()
 * supplies a valid record, and the tests change it in one place at a time, so a refusal can be put
 * down to that change. The server tests talk to a real server over the loopback address and then
 * look into the same store the server writes to, which covers both the answer and what was kept.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "backend/BackendServer.h"
#include "backend/SessionSchema.h"
#include "tests/engine/prefs/TempFolder.h"

namespace {

// A record of the shape the game posts.
nlohmann::json goldenRecord(const std::string& key = "0f8fad5b-d9cb-469f-a165-70867728950e") {
  // The raw string is closed and reopened around the key, which goes in unescaped: a key with a
  // quote or a backslash would break the JSON. Other fields are changed by the tests after
  // parsing.
  return nlohmann::json::parse(R"({"device_key":"dev1","device_platform":2,"device_advertising_id":"","device_model":"m",
    "device_os_version":"os","device_memory_size":1024,"device_processor_count":4,"device_processor_frequency":2000,
    "device_processor_type":"cpu","game_key":"snipdrop","game_version":"0.1.0","game_ab_testing":"1-control",
    "sdk_version":"1.32.2","session":{"key":")" + key + R"(","is_first":true,"nb_start":0,"nb_win":1,"nb_lose":1,
    "playtime":61000,"time_load":0,"time_no_ads":61,"time_ads":0,"fps":60,"fps_no_ads":60,"fps_ads":0,
    "app_tracking_status":"","push_notif_status":null,"tenjin":{"is_init":false,"advertising_id":null,"ad_network":null,
    "campaign_id":null,"campaign_name":null,"site_id":null,"referrer":null,"deferred_deeplink_url":null,
    "clicked_tenjin_link":false,"is_first_session":false},"bundleID":"com.ludora.snipdrop","mmp":"ADJUST",
    "mediation":"APPLOVIN","installerName":"local","events":{"interstitial_show":2},"games":[{"level":3,"score":0.0,
    "status":"WIN","playtime":20000},{"level":4,"score":0.0,"status":"LOSE","playtime":9000}],"inApps":[],
    "ads_interstitial":[{"revenue":0.01,"country_code":"FR","network_name":"n","ad_unit_id":"u","network_placement":"p",
    "placement":"x","creative_id":"c"}],"ads_rewarded":[],"ads_banner":[]}})");
}

TEST(SessionSchema, TheGoldenRecordPassesAndEachBreakIsNamed) {
  EXPECT_EQ(backend::validateSessionRecord(goldenRecord()), "");
  struct Case {
    const char* path;
    nlohmann::json value;  // null with erase = true removes the key
    bool erase;
    const char* error;
  };
  // Each path is a JSON pointer into the golden record, so "/session/games/1/status" is the status
  // of the second game. 5000000000 is a whole number but lies above 2147483647, the largest 32-bit
  // integer, and so has to be refused like a wrong type.
  const Case cases[] = {
      {"/device_platform", "2", false, "device_platform should be a 32-bit integer"},
      {"/device_memory_size", 5000000000LL, false, "device_memory_size should be a 32-bit integer"},
      {"/session/key", "not-a-uuid", false, "session.key should be"},
      {"/session/key", nullptr, true, "session.key is missing"},
      {"/session/games/1/status", "DRAW", false, "should be START, WIN or LOSE"},
      {"/session/games/0/level", 1.5, false, "session.games[0].level should be a 32-bit integer"},
      {"/session/events/x", "many", false, "session.events.x should be a 32-bit integer"},
      {"/session/inApps/0", 1, false, "session.inApps should be empty"},
      {"/session/tenjin/is_init", nullptr, false, "session.tenjin.is_init should be true or false"},
      {"/session", nullptr, false, "session should be an object"},
      {"/extra", 1, false, "extra is not a field of the record"},
      {"/session/ads_interstitial/0/revenue", "1", false, "session.ads_interstitial[0].revenue should be a number"},
  };
  for (const Case& c : cases) {
    nlohmann::json r = goldenRecord();
    const nlohmann::json::json_pointer p(c.path);
    // Erasing and setting to null are different breaks: a missing key must be reported as missing,
    // a null as the wrong type. Assigning through the pointer also creates what is not there yet,
    // which is how "/extra" and the first entry of the empty inApps come about.
    if (c.erase) r[p.parent_pointer()].erase(p.back());
    else r[p] = c.value;
    // The expected text is searched for inside the message, so a case may give only the part that
    // matters.
    EXPECT_NE(backend::validateSessionRecord(r).find(c.error), std::string::npos)
        << c.path << ": " << backend::validateSessionRecord(r);
  }
  // A record that is not even an object must come back as an error message, not as an exception
  // from looking up its fields.
  EXPECT_NE(backend::validateSessionRecord(nlohmann::json::array()), "");
}

class BackendServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(store.open(folder.file("backend.db")), "");
    server = std::make_unique<backend::BackendServer>(store, backend::BackendConfig::defaults());
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The port
    // really taken is returned, and the client needs that one.
    port = server->startInBackground("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
  }
  // The result is empty when no answer arrived at all, and must not be dereferenced then. An error
  // status such as 400 or 500 still counts as an answer.
  httplib::Result post(const std::string& body) { return client->Post("/v6/analytics/session", body, "application/json"); }

  // Members are destroyed in reverse order: the client goes first, then the server, then the store
  // it works on, and last the folder with the database file. Moving the server above the store
  // would leave it running on a store already gone.
  engine::test::TempFolder folder;
  backend::BackendStore store;
  std::unique_ptr<backend::BackendServer> server;
  std::unique_ptr<httplib::Client> client;
  int port = 0;
};

TEST_F(BackendServerTest, SessionsAreStoredOnceAndMalformedOnesNowhere) {
  const std::string body = goldenRecord().dump();
  auto r = post(body);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(post(body)->status, 200);  // the same session again (a retry) is not stored twice
  EXPECT_EQ(post("{not json")->status, 400);
  // The bad record has a key of its own, so the count staying at 1 shows that it was refused and
  // not merely taken for a repeat of the first session.
  nlohmann::json bad = goldenRecord("11111111-2222-4333-8444-555555555555");
  bad["session"].erase("games");
  auto refused = post(bad.dump());
  EXPECT_EQ(refused->status, 400);
  EXPECT_NE(refused->body.find("session.games is missing"), std::string::npos);
  EXPECT_EQ(store.sessionCount(), 1);

  const nlohmann::json listed = nlohmann::json::parse(client->Get("/sessions.json")->body);
  ASSERT_EQ(listed["sessions"].size(), 1u);
  EXPECT_EQ(listed["sessions"][0]["body"], body);  // byte for byte
  // The text is put together from the record's games in order: level 3 with WIN, then level 4 with
  // LOSE.
  EXPECT_EQ(listed["sessions"][0]["levels"], "3 WIN, 4 LOSE");
  // The 2 matches the interstitial_show event count; the ads_interstitial list holds just one
  // entry.
  EXPECT_EQ(listed["sessions"][0]["interstitials"], 2);
  EXPECT_EQ(listed["per_day"].size(), 1u);

  const std::string page = client->Get("/")->body;
  EXPECT_NE(page.find("3 WIN, 4 LOSE"), std::string::npos);
  EXPECT_NE(page.find("<svg"), std::string::npos);
}

TEST_F(BackendServerTest, OutsideTextIsEscapedOnThePage) {
  nlohmann::json r = goldenRecord();
  r["device_key"] = "<script>alert(1)</script>";
  ASSERT_EQ(post(r.dump())->status, 200);
  const std::string page = client->Get("/")->body;
  // This looks for a script tag anywhere on the page, so it would also fail if the page were given
  // a script of its own.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(BackendServerTest, CrossPromotionAndSettingsAnswers) {
  // The query opens with an empty parameter, "?&", which the server has to pass over to find the
  // real ones.
  auto ad = client->Get("/v6/ads/request?&game_key=snipdrop&device_key=d1");
  ASSERT_TRUE(ad);
  const nlohmann::json a = nlohmann::json::parse(ad->body);
  EXPECT_EQ(a["data"]["name"], "Stack City");
  // The link must carry the port picked at start, so it cannot be a fixed text in the config.
  EXPECT_EQ(a["data"]["video"], "http://127.0.0.1:" + std::to_string(port) + "/media/promo.png");
  EXPECT_EQ(a["data"]["device_id"], 1);
  EXPECT_EQ(client->Get("/v6/ads/display?&device_key=d1&ads_game_key=stackcity")->status, 200);
  EXPECT_EQ(client->Get("/v6/ads/click?&device_key=d1&ads_game_key=stackcity")->status, 200);
  EXPECT_EQ(store.adEventCount("request"), 1);
  EXPECT_EQ(store.adEventCount("display"), 1);
  EXPECT_EQ(store.adEventCount("click"), 1);
  auto png = client->Get("/media/promo.png");
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the comparison
  // from index 1.
  EXPECT_EQ(png->body.substr(1, 3), "PNG");

  auto settings = client->Get("/v6/games/setting/snipdrop/com.ludora.snipdrop");
  EXPECT_EQ(nlohmann::json::parse(settings->body)["data"]["name"], "Snip Drop");
  EXPECT_EQ(client->Get("/v6/games/setting/other/com.x")->status, 404);
}

TEST_F(BackendServerTest, FaultModes) {
  server->setFault(backend::Fault::Status500);
  EXPECT_EQ(post(goldenRecord().dump())->status, 500);
  // The new fault replaces the one before it, so requests are answered with 200 again.
  server->setFault(backend::Fault::Malformed);
  EXPECT_EQ(client->Get("/v6/ads/request")->status, 200);
  // With exceptions turned off by the last argument, parse() returns a discarded value for broken
  // JSON instead of throwing.
  EXPECT_TRUE(nlohmann::json::parse(client->Get("/v6/ads/request")->body, nullptr, false).is_discarded());
  auto r = post(goldenRecord().dump());
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(store.sessionCount(), 1) << "handled, only the answer is spoiled";
}

TEST(BackendConfigFile, BadKeysAreNamed) {
  backend::BackendConfig c;
  // The defaults must survive being written to JSON and read back without an error.
  EXPECT_EQ(backend::BackendConfig::fromJson(backend::BackendConfig::defaults().toJson(), c), "");
  EXPECT_EQ(c.settings.size(), 1u);
  // The message has to hold the dotted path of the bad entry, so that whoever edits the config can
  // find it.
  EXPECT_NE(backend::BackendConfig::fromJson({{"cross_promo", {{"game_id", "x"}}}}, c).find("cross_promo.game_id"),
            std::string::npos);
}

}  // namespace
