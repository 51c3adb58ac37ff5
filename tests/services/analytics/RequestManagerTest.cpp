/*
 * Checks the backend client: how it builds URLs, picks a root address, redacts its log lines and
 * hands answers to callbacks. Most tests build the hub without the cross-promotion box, send
 * requests to the loopback backend and run frames, because callbacks run inside frames and not
 * when the network finishes. The static helpers for roots and redaction are tested without a hub.
 * The last test covers the settings import, which shares the HTTP client and rewrites the config
 * asset.
 */
#include "tests/services/analytics/ServiceFixture.h"

#include "engine/net/UrlEncoding.h"
#include "services/hub/BuildKind.h"

namespace snipdrop::test {
namespace {

class RequestManagerTest : public ServiceFixture {};

TEST_F(RequestManagerTest, UrlsAreBuiltInTheBackendsOrderWithEncodedValues) {
  build(false);
  hub->dataManager()->SetAdvertisingId("A&B");
  const std::string d = requests().GetDeviceKey();
  const std::string base = root.root + "6/";
  struct Case {
    std::string path, gets, expected;
  };
  // Each parameter brings its own leading ampersand, which is why the query starts with "?&". The
  // second case shows that the extra parameters go in unchanged after the device fields.
  const Case cases[] = {
      {"x", "", base + "x?&game_key=snipdrop&game_version=0.1.0&game_ab_testing=&device_platform=2&device_key=" + d +
                    "&device_advertising_id=A%26B"},
      {"ads/request", "&ads_game_key=k", base + "ads/request?&game_key=snipdrop&game_version=0.1.0&game_ab_testing=" +
                                             "&device_platform=2&device_key=" + d + "&device_advertising_id=A%26B&ads_game_key=k"},
  };
  for (const Case& c : cases) EXPECT_EQ(requests().GetUrl(c.path, c.gets), c.expected);
  // An empty identifier keeps its key with nothing after the equals sign; the parameter is not
  // dropped.
  hub->dataManager()->SetAdvertisingId("");
  EXPECT_TRUE(requests().GetUrl("x").ends_with("&device_advertising_id="));
}

TEST(RequestManagerRoots, ProductionDevelopmentAndGivenRoots) {
  using R = RequestManager::Roots;
  const R prod{"https://p.example/v", RequestManager::URL_DEV, "", false};
  const R dev{"https://p.example/v", RequestManager::URL_DEV, "", true};
  const R given{"https://p.example/v", RequestManager::URL_DEV, "http://127.0.0.1:9/v", true};
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a/b", false, prod), "https://p.example/v6/a/b");
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a/b", false, dev), "http://localhost:3000/v6/a/b");
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a/b", true, dev), "https://p.example/v6/a/b");
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a/b", false, given), "http://127.0.0.1:9/v6/a/b");
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a/b", true, given), "http://127.0.0.1:9/v6/a/b");
  {
    // The inner block ends the store setting before the development one begins.
    ScopedBuildKind store(BuildKind::Store);
    EXPECT_FALSE(RequestManager::RootsFor("https://p", "").devMode);
  }
  ScopedBuildKind development(BuildKind::Development);
  EXPECT_TRUE(RequestManager::RootsFor("https://p", "").devMode);
}

TEST(RequestManagerLog, DeviceIdentifiersNeverReachTheLog) {
  const std::string url = "http://h/v6/x?&game_key=k&device_key=abc123&device_advertising_id=ad-1&ads_game_key=z";
  EXPECT_EQ(RequestManager::RedactDeviceIds(url),
            "http://h/v6/x?&game_key=k&device_key=<redacted>&device_advertising_id=<redacted>&ads_game_key=z");
  // The escaped quote in x\"y must not end the value early, or the y would stay in the log. The
  // nested advertising_id is covered too, while the number under k is left alone.
  const std::string body = R"({"device_key":"abc","device_advertising_id":"x\"y","tenjin":{"advertising_id":"q"},"k":1})";
  EXPECT_EQ(RequestManager::RedactDeviceIds(body),
            R"({"device_key":"<redacted>","device_advertising_id":"<redacted>","tenjin":{"advertising_id":"<redacted>"},"k":1})");
}

TEST_F(RequestManagerTest, TwoAnswersReadyInOneFrameAreDeliveredOnTwoFramesAndErrorsGiveNull) {
  build(false);
  std::vector<std::string> got;
  auto record = [&](const char* name) {
    // The name is captured by copy because it is a parameter of record, which has returned long
    // before the callback runs.
    return [&, name](const std::string* json) { got.push_back(std::string(name) + (json ? ":ok" : ":null")); };
  };
  requests().SendGet(requests().GetUrl("ads/request"), record("a"));
  requests().SendGet(requests().GetUrl("games/setting/none/none"), record("b"));  // 404
  // Waits on the network without running a frame, so both answers are ready while neither callback
  // has run. From there one frame delivers one answer.
  ASSERT_TRUE(engine::test::waitUntil(http, [&] { return http.inFlight() == 0; }));
  EXPECT_EQ(requests().pendingCount(), 2u);
  frames(1);
  EXPECT_EQ(got, std::vector<std::string>{"a:ok"});
  frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"a:ok", "b:null"}));
  EXPECT_EQ(requests().pendingCount(), 0u);
  frames(3);
  EXPECT_EQ(got.size(), 2u) << "each callback runs exactly once";
}

TEST_F(RequestManagerTest, ManyRequestsInFlightAreAnsweredInTheOrderSent) {
  build(false);
  std::vector<std::string> got, expected;
  constexpr int kRequests = 10;  // more than the list has room for ahead
  for (int i = 0; i < kRequests; ++i) {
    // Requests 1, 4 and 7 go to a path that fails, so the expected order mixes good and null
    // answers.
    const bool ok = i % 3 != 1;
    requests().SendGet(requests().GetUrl(ok ? "ads/request" : "games/setting/none/none"),
                       [&got, i](const std::string* json) { got.push_back(std::to_string(i) + (json ? ":ok" : ":null")); });
    expected.push_back(std::to_string(i) + (ok ? ":ok" : ":null"));
  }
  ASSERT_TRUE(engine::test::waitUntil(http, [&] { return http.inFlight() == 0; }));
  // One answer is delivered per frame, so ten requests need ten frames; two more are spare.
  frames(kRequests + 2);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(requests().pendingCount(), 0u);
}

TEST_F(RequestManagerTest, RequestLinesOnlyUnderTheirFlagAndErrorsNameTheTransfer) {
  build(false);
  // Capturing starts after build, so lines from start-up do not count.
  engine::LogCapture log;
  hub->pgConfig.activeLogs = PGLogCategories::None;
  requests().SendGet(root.root + "6/nowhere", [](const std::string*) {});
  settle();
  EXPECT_FALSE(log.contains("[Ludora - Request]"));
  hub->pgConfig.activeLogs = PGLogCategories::LDRequests;
  requests().SendGet(requests().GetUrl("nowhere"), [](const std::string*) {});
  settle();
  EXPECT_TRUE(log.contains("[Ludora - Request][GET] " + root.root + "6/nowhere?"));
  EXPECT_TRUE(log.contains("[Ludora - Request][engine::HttpTransfer][ERROR] "));
  EXPECT_FALSE(log.contains(requests().GetDeviceKey()));
}

TEST_F(RequestManagerTest, PostLinesReadInFullWithIdentifiersRedactedAndNothingLeftOfTheLineBefore) {
  build(false);
  hub->pgConfig.activeLogs = PGLogCategories::LDRequests;
  engine::LogCapture log;
  const std::string uri = root.root + "6/session?&device_key=abc123&game_key=k";
  requests().SendPost(uri, R"({"device_key":"abc123","tenjin":{"advertising_id":"q"},"k":1})");
  // Much shorter than the first post on purpose: text left over from the longer line would show up
  // after the "{}".
  requests().SendPost(root.root + "6/s", "{}");
  std::vector<std::string> lines;
  for (const engine::LogCapture::Line& l : log.lines()) {
    // A result of 0 from rfind with start 0 means the line begins with the tag.
    if (l.text.rfind("[Ludora - Request]", 0) == 0) lines.push_back(l.text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[Ludora - Request][POST] " + root.root +
                           R"(6/session?&device_key=<redacted>&game_key=k = {"device_key":"<redacted>","tenjin":{"advertising_id":"<redacted>"},"k":1})",
                       "[Ludora - Request][POST] " + root.root + "6/s = {}"}));
  // Lets both posts finish before the fixture takes the server down.
  settle();
}

TEST_F(RequestManagerTest, WithoutAGivenRootAStoreBuildRefusesAPlainHttpProductionRoot) {
  ScopedBuildKind storeBuild(BuildKind::Store);
  // A given root would win over the production address, so it is emptied to make the client fall
  // back on BackendUrlProd.
  root.root.clear();
  config["BackendUrlProd"] = "http://insecure.example/v";
  engine::LogCapture log;
  build(false);
  EXPECT_TRUE(log.contains("is not an https:// address"));
  bool failed = false;
  requests().SendGet(requests().GetUrl("x"), [&](const std::string* json) { failed = json == nullptr; });
  // The refusal also arrives through the callback, as null, so frames have to run before failed is
  // read.
  settle();
  EXPECT_TRUE(failed);
}

TEST_F(RequestManagerTest, TheAdvertisingIdentifierIsAskedOnceAndStored) {
  std::ofstream(data.file("sdk-settings.json")) << R"({"advertising_id": "38400000-8cf0-11bd-b23e-10b96e40000d"})";
  build(false);
  frames(2);
  EXPECT_EQ(hub->dataManager()->GetAdvertisingId(), "38400000-8cf0-11bd-b23e-10b96e40000d");
}

}  // namespace
}  // namespace snipdrop::test

#include "services/analytics/ConfigImport.h"

namespace snipdrop::test {
namespace {

TEST_F(RequestManagerTest, TheSettingsImportWritesTheAssetOnlyWhenEverythingWorked) {
  // This test never calls build, so it creates the folder and the asset itself; the import needs
  // just the asset root, a backend address and the HTTP client.
  std::filesystem::create_directories(assets.path() + "/Config");
  const std::string asset = assets.path() + "/Config/PGConfigData.json";
  std::ofstream(asset) << R"({"gamePgId": "snipdrop", "FbAppId": "", "MmpAdjust": false})";
  const std::string original = [&] {
    std::ifstream in(asset);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Refused connection: one message, the asset as it was.
  const std::string down = "http://127.0.0.1:" + std::to_string(engine::test::closedPort()) + "/v";
  ConfigImport::Result r = ConfigImport::Run(assets.path(), down, http, 2000);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Impossible to import config."), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find('\n'), std::string::npos);
  // The failed import must leave the file identical byte for byte, so the text is compared and not
  // the parsed JSON.
  std::ifstream again(asset);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), original);
  // The development backend's answer.
  r = ConfigImport::Run(assets.path(), root.root, http, 2000);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(r.changed);
  std::ifstream written(asset);
  const nlohmann::json j = nlohmann::json::parse(written);
  // The backend's values replace the empty id and the false switch written above, and keys the
  // asset did not have are added.
  EXPECT_EQ(j["FbAppId"], "snipdrop-social-app");
  EXPECT_EQ(j["MmpAdjust"], true);
  EXPECT_EQ(j["MmpAdjustAppToken"], "sdadjust0001");
  EXPECT_EQ(j["appleId"], "1600000001");
}

}  // namespace
}  // namespace snipdrop::test
