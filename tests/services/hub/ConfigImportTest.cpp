/*
 * Checks that a remote game configuration lands in the right PGConfig fields and that a failure
 * becomes a dialog instead of a half-filled record. The URL builder and the fetch are passed in as
 * functions, so each test decides the answer and no network is used. An empty optional from the
 * import means there is nothing to tell the user. The last test covers the asset writer, which
 * takes a root folder and reports an error as non-empty text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ServiceFixture.h"
#include "services/hub/PGConfigImport.h"

namespace snipdrop::test {
namespace {

// Each identifier has a value of its own, so a field filled from a neighbouring key shows up as a
// wrong string.
const char* kAnswer = R"({"data": {
  "key": "k", "isPellago": true, "name": "Snip Drop", "android_key": "a-key", "ios_bundle_id": "com.x",
  "ios_key": "123456", "facebook_app_id": "fb", "facebook_client_token": "fbt",
  "admob_android_app_id": "ama", "admob_ios_app_id": "ami",
  "google_services_ios": "g1", "google_services_android": "g2",
  "applovin": {"adunits": {"ios": {"interstitial": "ii", "rewarded": "ir", "banner": "ib"},
                           "android": {"interstitial": "ai", "rewarded": "ar", "banner": "ab"}}},
  "mmps": {"adjust": {"active": true, "app_token": "tok"}, "tenjin": {"active": false}},
  "aps_ios": {"app_id": "pi", "interstitial": "pii", "rewarded": "pir", "banner": "pib"},
  "aps_android": {"app_id": "pa", "interstitial": "pai", "rewarded": "par", "banner": "pab"}}})";

// A body of nullopt plays a failed fetch. askedUrl is written only when the import really fetches,
// and it can be read as soon as this returns.
std::optional<ImportDialog> runImport(PGConfig& c, std::optional<std::string> body, std::string* askedUrl = nullptr) {
  return EditorImportConfig(
      c, [](const std::string& path) { return "https://api.example/v6/" + path; },
      [&](const std::string& url) {
        if (askedUrl) *askedUrl = url;
        return body;
      });
}

TEST(ConfigImportTest, AnAnswerFillsTheIdentifiersFromTheRightKeys) {
  PGConfig c;
  c.gamePgId = "snipdrop";
  std::string url;
  EXPECT_FALSE(runImport(c, kAnswer, &url).has_value());
  EXPECT_EQ(url, "https://api.example/v6/games/setting/snipdrop/com.ludora.snipdrop");
  EXPECT_EQ(c.Name, "Snip Drop");
  EXPECT_EQ(c.appleId, "123456") << "ios_key, not ios_bundle_id";
  EXPECT_EQ(c.FbAppId, "fb");
  EXPECT_EQ(c.FbClientToken, "fbt");
  EXPECT_EQ(c.AdMobAndroidAppId, "ama");
  EXPECT_EQ(c.IosBanner, "ib");
  EXPECT_EQ(c.AndroidInterstitial, "ai");
  EXPECT_EQ(c.AndroidRewarded, "ar");
  EXPECT_TRUE(c.MmpAdjust);
  EXPECT_EQ(c.MmpAdjustAppToken, "tok");
  // MmpTenjin starts true in a new record, so false here has to come from the answer.
  EXPECT_FALSE(c.MmpTenjin);
  EXPECT_EQ(c.AmazonIosAppID, "pi");
  EXPECT_EQ(c.AmazonAndroidBanner, "pab");
}

TEST(ConfigImportTest, AnInactiveAdjustClearsItsToken) {
  PGConfig c;
  c.gamePgId = "g";
  std::string answer = kAnswer;
  // The 14 characters are the length of "active": true with its quotes. Only the adjust entry
  // holds that text; tenjin is already false.
  answer.replace(answer.find("\"active\": true"), 14, "\"active\": false");
  runImport(c, answer);
  EXPECT_FALSE(c.MmpAdjust);
  // The answer still carries app_token "tok", so the empty token shows that it is not taken over
  // from an inactive entry.
  EXPECT_EQ(c.MmpAdjustAppToken, "");
}

TEST(ConfigImportTest, DialogsForEachFailureAndNoneForAnUnnamedGame) {
  struct Case {
    const char* name;
    std::string gamePgId;
    std::optional<std::string> body;
    const char* message;  ///< nullptr: no dialog
  };
  // The first row has a good body, so its dialog can only come from the empty id.
  const Case cases[] = {
      {"no game id", "", kAnswer, "Please enter Game Pg Id."},
      {"no connection", "g", std::nullopt, "Impossible to import config. Check your Game Pg Id or your connection."},
      {"not JSON", "g", "<html>", "Impossible to import config. Check your Game Pg Id or your connection."},
      {"wrong shape", "g", R"({"data": {"name": 3}})", "Impossible to import config. Check your Game Pg Id or your connection."},
      {"unnamed game", "g", R"({"data": {"name": "", "facebook_app_id": "x"}})", nullptr},
      {"missing keys stay empty", "g", R"({"data": {"name": "N"}})", nullptr},
  };
  for (const Case& k : cases) {
    PGConfig c;
    c.gamePgId = k.gamePgId;
    // A marker value: if it survives, the import left the record alone.
    c.FbAppId = "before";
    const std::optional<ImportDialog> d = runImport(c, k.body);
    if (k.message) {
      ASSERT_TRUE(d.has_value()) << k.name;
      EXPECT_EQ(d->title, "Error") << k.name;
      EXPECT_EQ(d->message, k.message) << k.name;
      EXPECT_EQ(d->ok, "Ok");
      EXPECT_EQ(c.FbAppId, "before") << k.name;
    } else {
      EXPECT_FALSE(d.has_value()) << k.name;
    }
  }
  PGConfig unnamed;
  unnamed.gamePgId = "g";
  unnamed.FbAppId = "before";
  runImport(unnamed, R"({"data": {"name": "", "facebook_app_id": "x"}})");
  EXPECT_EQ(unnamed.FbAppId, "before") << "an unnamed game changes nothing";
  PGConfig sparse;
  sparse.gamePgId = "g";
  // Set by hand so that the false below is the work of the import.
  sparse.MmpTenjin = true;
  runImport(sparse, R"({"data": {"name": "N"}})");
  EXPECT_EQ(sparse.Name, "N");
  EXPECT_FALSE(sparse.MmpTenjin) << "a missing key is false";
}

TEST(ConfigImportTest, TheAssetFileIsReplacedInsideTheAssetsFolderOnly) {
  TempDir dir;
  dir.write("Config/PGConfigData.json", "old");
  EXPECT_EQ(CreateOrUpdateFileInAssets(dir.root().string(), "Config/PGConfigData.json", "{}"), "");
  std::ifstream in(dir.root() / "Config/PGConfigData.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The writer ends the text with a newline, so "{}" becomes three characters.
  EXPECT_EQ(text, "{}\n");
  EXPECT_NE(CreateOrUpdateFileInAssets(dir.root().string(), "../outside.json", "x"), "");
  EXPECT_NE(CreateOrUpdateFileInAssets(dir.root().string(), "/tmp/outside.json", "x"), "");
  // This path begins inside the root but climbs one level above it, so looking only at the first
  // path element would let it through.
  EXPECT_NE(CreateOrUpdateFileInAssets(dir.root().string(), "Config/../../x", "x"), "");
  EXPECT_FALSE(std::filesystem::exists(dir.root().parent_path() / "outside.json"));
}

}  // namespace
}  // namespace snipdrop::test
