/*
 * Exercises the PGConfig record from its defaults through its JSON form to a launch of the hub on
 * a damaged asset. Load always yields a usable record, taking defaults for what it can't read and
 * logging under the [Ludora][CONFIG] tag, while Create gives an empty optional when there is no
 * asset. The parameterized cases write an asset into a temporary folder, load it, then compare the
 * log lines in order and the surviving values. LogCapture has to exist before the call whose lines
 * are checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "ServiceFixture.h"
#include "services/hub/BuildKind.h"
#include "services/hub/PGConfig.h"

namespace snipdrop::test {
namespace {

// Without SNIPDROP_SOURCE_DIR the path is relative, so the test must then run from the source
// root.
std::string sourceAssets() {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  return std::string(src ? src : ".") + "/assets";
}

// rfind with position 0 is a starts-with test; lines from other parts of the engine are not
// counted.
size_t configLines(const engine::LogCapture& log) {
  size_t n = 0;
  for (const auto& l : log.lines()) n += l.text.rfind("[Ludora][CONFIG]", 0) == 0 ? 1 : 0;
  return n;
}

TEST(PGConfigTest, ANewRecordHoldsTheDefaults) {
  const PGConfig c;
  EXPECT_EQ(c.InterstitialInterval, 20.0f);
  EXPECT_EQ(c.ABVersion, 1);
  EXPECT_EQ(c.ABForcedSample, "");
  EXPECT_TRUE(c.ABSamples.empty());
  EXPECT_TRUE(c.ABDebugLog);
  EXPECT_TRUE(c.BannerDisplayOnInit);
  EXPECT_TRUE(c.BannerDisplayOnInitEditor);
  EXPECT_TRUE(c.MmpAdjust);
  EXPECT_TRUE(c.MmpTenjin);
  EXPECT_EQ(c.activeLogs, PGLogCategories::None);
  // Sound is off by default and the shipped asset turns it on, so a game that falls back to this
  // record is silent.
  EXPECT_FALSE(c.Vibration || c.SoundEffect || c.SoundMusic || c.RateBoxShow || c.VibrationDebugLog);
  EXPECT_TRUE(c.NotifAuthorizationAlert && c.NotifAuthorizationBadge && c.NotifAuthorizationSound);
  EXPECT_TRUE(c.AndroidInterstitial.empty() && c.FbAppId.empty() && c.MmpAdjustAppToken.empty());
  EXPECT_STREQ(PGConfig::VERSION, "1.32.2");
  const Notification n;
  EXPECT_EQ(n.minutes, 0);
  EXPECT_FALSE(n.repeats);
  EXPECT_TRUE(n.optionAlert && n.optionSound && n.optionBadge);
}

TEST(PGConfigTest, LogCategoriesAreBitFlags) {
  PGConfig c;
  // 6 is binary 110: the lowest bit, LDResourceLoad, is clear and the two above it are set.
  c.activeLogs = static_cast<PGLogCategories>(6);
  EXPECT_FALSE(c.HasLog(PGLogCategories::LDResourceLoad));
  EXPECT_TRUE(c.HasLog(PGLogCategories::LDRequests));
  EXPECT_TRUE(c.HasLog(PGLogCategories::ApplovinMax));

  engine::LogCapture log;
  // The asset may give the categories as a list of names instead of a number; the names are
  // combined with OR.
  const PGConfig named = PGConfig::FromJson(nlohmann::json::parse(R"({"activeLogs": ["LDResourceLoad", "ApplovinMax"]})"), "t");
  EXPECT_EQ(named.activeLogs, PGLogCategories::LDResourceLoad | PGLogCategories::ApplovinMax);
}

TEST(PGConfigTest, LogWarningPutsTheTagDirectlyBeforeTheText) {
  engine::LogCapture log;
  PGConfig{}.LogWarning("abc");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(log.lines()[0].text, "[Ludora][CONFIG]abc");
}

TEST(PGConfigTest, TheDeviceKeyIsStableAndCannotBeSet) {
  PGConfig c;
  const std::string key = c.deviceKey();
  c.setDeviceKey("someone-else");
  // The setter changes nothing, and a second record gives the same key, so the key does not belong
  // to one record.
  EXPECT_EQ(c.deviceKey(), key);
  EXPECT_EQ(PGConfig{}.deviceKey(), key);
  EXPECT_EQ(c.GetAndroidId(), "com.ludora.snipdrop");
}

TEST(PGConfigTest, EveryFieldRoundTripsThroughTheAssetForm) {
  PGConfig c;
  c.gamePgId = "g";
  c.SoundMusic = true;
  c.ABSamples = {"a", " b "};
  c.ABVersion = -3;
  c.InterstitialInterval = 12.5f;
  c.activeLogs = PGLogCategories::LDRequests;
  // The four flags alternate, so reading two neighbours in swapped order breaks the equality
  // below.
  c.NotificationsAuto = {Notification{"k", "t", "m", 30, true, false, true, false, 2}};
  c.AmazonAndroidBanner = "x";
  engine::LogCapture log;
  EXPECT_EQ(PGConfig::FromJson(c.ToJson(), "t"), c);
  EXPECT_EQ(log.lines().size(), 0u) << "a complete record logs nothing";
  // A new field has to be written by ToJson and this count raised with it; otherwise the round
  // trip can't notice that the field is lost.
  EXPECT_EQ(c.ToJson().size(), 41u) << "one key per field";
}

TEST(PGConfigTest, TheShippedAssetIsCompleteAndTurnsSoundAndMusicOn) {
  engine::ComponentRegistry registry;
  engine::ResourceFolder resources(sourceAssets(), registry);
  engine::LogCapture log;
  const std::optional<PGConfig> c = PGConfig::Create(resources);
  // ASSERT, not EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(log.lines().size(), 0u) << (log.lines().empty() ? "" : log.lines()[0].text);
  EXPECT_TRUE(c->SoundEffect);
  EXPECT_TRUE(c->SoundMusic);
  EXPECT_NE(c->activeLogs, PGLogCategories::None);
  EXPECT_FALSE(c->AndroidInterstitial.empty()) << "the game has ads";
  EXPECT_FALSE(c->MmpAdjustAppToken.empty()) << "tokens are settings of the asset";
}

TEST(PGConfigTest, CreateIsEmptyWithoutTheAsset) {
  TempDir empty;
  engine::ComponentRegistry registry;
  engine::ResourceFolder resources(empty.root(), registry);
  // Load differs here: for the same empty folder it logs "no such file" and returns the defaults,
  // as the MissingFile case shows.
  EXPECT_FALSE(PGConfig::Create(resources).has_value());
}

// A broken asset: the record takes the defaults where it must, and the log names file and field.
struct BrokenCase {
  // Also becomes the test's name in the suite, so it must be unique and hold only letters and
  // digits.
  const char* name;
  const char* text;                 ///< nullptr: no file at all
  std::vector<std::string> lines;   ///< fragments, one per expected config line, in order
  std::function<void(const PGConfig&)> check;
};

class BrokenConfigTest : public ::testing::TestWithParam<BrokenCase> {};

// Turns the case text into an asset, loads it and checks the log before the values. A case may
// expect several lines, one for each problem found.
TEST_P(BrokenConfigTest, StartsWithDefaultsAndOneLineNamingFileAndField) {
  const BrokenCase& c = GetParam();
  TempDir dir;
  nlohmann::json full = PGConfig{}.ToJson();
  full["SoundMusic"] = true;  // one non-default value, to see what survives
  std::string text = c.text ? std::string(c.text) : std::string();
  // "$FULL, ...}": the complete record with more keys; "$WITHOUT:key": the record less one key.
  const std::string marker = "$FULL";
  const std::string without = "$WITHOUT:";
  if (text.rfind(without, 0) == 0) {
    // For example, "$WITHOUT:InterstitialInterval" dumps the complete record with that one key
    // erased, so exactly one field is reported as missing.
    full.erase(text.substr(without.size()));
    text = full.dump();
  } else if (const size_t at = text.find(marker); at != std::string::npos) {
    // The case text brings the comma, its own fields and the closing brace. A field such as
    // ABVersion then stands twice in the object, and these cases rely on the parser keeping the
    // later value.
    std::string body = full.dump();
    body.pop_back();  // open the object so the case can add its own fields
    text.replace(at, marker.size(), body);
  }
  // A null text writes nothing, which leaves the folder without an asset.
  if (c.text) dir.write("Config/PGConfigData.json", text);
  engine::ComponentRegistry registry;
  engine::ResourceFolder resources(dir.root(), registry);
  engine::LogCapture log;
  const PGConfig config = PGConfig::Load(&resources);
  // Must stop the test on a mismatch, since the loop below indexes c.lines once for each config
  // line.
  ASSERT_EQ(configLines(log), c.lines.size());
  size_t i = 0;
  for (const auto& l : log.lines()) {
    // The index moves on config lines only, so unrelated log lines can't shift the comparison.
    if (l.text.rfind("[Ludora][CONFIG]", 0) != 0) continue;
    EXPECT_NE(l.text.find("Config/PGConfigData.json"), std::string::npos) << l.text;
    EXPECT_NE(l.text.find(c.lines[i]), std::string::npos) << l.text << "\nwanted: " << c.lines[i];
    ++i;
  }
  c.check(config);
}

// Compares the whole record, for assets from which no field can be read. SoundMusic must be back
// to false too.
const auto defaults = [](const PGConfig& c) { EXPECT_EQ(c, PGConfig{}); };

// Problems stay local to a field: a misspelt SoundMusik is reported and SoundMusic keeps its true.
// Within activeLogs one unknown name rejects the whole list, so LDRequests is not kept either.
INSTANTIATE_TEST_SUITE_P(
    Assets, BrokenConfigTest,
    ::testing::Values(
        BrokenCase{"MissingFile", nullptr, {"no such file"}, defaults},
        BrokenCase{"BadJson", "{\"SoundMusic\": true,,}", {"not valid JSON (", }, defaults},
        BrokenCase{"NotAnObject", "[1, 2]", {"should hold a JSON object, found a list"}, defaults},
        BrokenCase{"WrongTypes",
                   "$FULL, \"ABVersion\": \"3\", \"InterstitialInterval\": [20]}",
                   {"field \"ABVersion\" should be a whole number", "field \"InterstitialInterval\" should be a finite number"},
                   [](const PGConfig& c) {
                     // Both bad fields return to their defaults, 1 and 20, rather than to zero.
                     EXPECT_EQ(c.ABVersion, 1);
                     EXPECT_EQ(c.InterstitialInterval, 20.0f);
                     EXPECT_TRUE(c.SoundMusic) << "the good fields are kept";
                   }},
        BrokenCase{"MissingField", "$WITHOUT:InterstitialInterval",
                   {"field \"InterstitialInterval\" is missing; using the default 20"},
                   [](const PGConfig& c) {
                     EXPECT_TRUE(c.SoundMusic);
                     EXPECT_EQ(c.InterstitialInterval, 20.0f);
                   }},
        BrokenCase{"OutOfRange",
                   "$FULL, \"ABVersion\": 4294967296, \"activeLogs\": 8, \"ABSamples\": [\"a\", 2]}",
                   {"field \"ABVersion\"", "field \"ABSamples\" should be a list of strings", "field \"activeLogs\""},
                   [](const PGConfig& c) {
                     // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. Cut to
                     // 32 bits it would turn into 0, so the default 1 shows that the range is
                     // checked first.
                     EXPECT_EQ(c.ABVersion, 1);
                     // One element of the wrong type drops the whole list; "a" is not kept on its
                     // own.
                     EXPECT_TRUE(c.ABSamples.empty());
                     EXPECT_EQ(c.activeLogs, PGLogCategories::None);
                   }},
        BrokenCase{"UnknownLogName", "$FULL, \"activeLogs\": [\"LDRequests\", \"Everything\"]}",
                   {"field \"activeLogs\" should be flags 0 to 7, or a list of"},
                   [](const PGConfig& c) { EXPECT_EQ(c.activeLogs, PGLogCategories::None); }},
        BrokenCase{"MisspeltKey", "$FULL, \"SoundMusik\": false}", {"field \"SoundMusik\" is not a field"},
                   [](const PGConfig& c) { EXPECT_TRUE(c.SoundMusic); }},
        BrokenCase{"BadNotification",
                   "$FULL, \"NotificationsAuto\": [{\"key\": \"a\", \"minutes\": \"soon\"}, 3]}",
                   {"field \"NotificationsAuto[0].title\" is missing", "field \"NotificationsAuto[0].message\" is missing",
                    "field \"NotificationsAuto[0].minutes\" should be a whole number",
                    "NotificationsAuto[0].repeats", "NotificationsAuto[0].optionAlert", "NotificationsAuto[0].optionSound",
                    "NotificationsAuto[0].optionBadge", "NotificationsAuto[0].numberBadge",
                    "field \"NotificationsAuto[1]\" should be an object"},
                   [](const PGConfig& c) {
                     // Entry 1 is the number 3 and is dropped, while entry 0 is an object and
                     // stays. Its unreadable minutes fall back to 0 and each absent field gets a
                     // line of its own, which makes nine lines in all.
                     ASSERT_EQ(c.NotificationsAuto.size(), 1u);
                     EXPECT_EQ(c.NotificationsAuto[0].key, "a");
                     EXPECT_EQ(c.NotificationsAuto[0].minutes, 0);
                   }}),
    [](const ::testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.name); });

/// The whole game starts on a broken asset, with the defaults.
class BrokenConfigLaunch : public ServiceLaunches {};

TEST_F(BrokenConfigLaunch, TheHubStartsOnDefaultsWhenTheAssetIsBroken) {
  // A store build would clear ABDebugLog, which is true by default, and the comparison with
  // PGConfig{} would fail.
  ScopedBuildKind kind(BuildKind::Development);  // which keeps the record as it was read
  // Has to be written before the launch, which is when the asset is read.
  assets.write("Config/PGConfigData.json", "{ not json");
  launchOn(2024, 3, 14);
  EXPECT_EQ(hub->pgConfig, PGConfig{});
  EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
  EXPECT_EQ(configLines(log), 1u);
  EXPECT_TRUE(log.contains("Config/PGConfigData.json: not valid JSON"));
  frames(3);
}

}  // namespace
}  // namespace snipdrop::test
