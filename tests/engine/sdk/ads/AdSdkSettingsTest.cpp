/*
 * Checks how ad SDK settings are read from JSON: a full object, one bad value at a time, a list of
 * candidate files and the file in the assets folder. The log is captured around the reads, because
 * a bad value is expected to leave a message and the default rather than stop the program. The
 * file search is tested with real files in a temporary folder, added one by one so that each step
 * changes which file wins.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/sdk/ads/AdSdkSettings.h"

namespace engine::test {
namespace {

TEST(AdSdkSettings, ReadsEveryKey) {
  const nlohmann::json j = nlohmann::json::parse(R"({
    "seed": 42, "startLatency": 1.5, "consentDialog": "applies", "countryCode": "DE",
    "adUnits": {"a": "interstitial", "b": "rewarded", "c": "banner"}, "networks": ["One"],
    "interstitialCloseDelay": 2, "rewardedDuration": 6, "bannerRefresh": 20,
    "interstitial": {"loadLatency": [0.1, 0.2], "fillRate": 0.5, "loadErrorRate": 0.1, "displayFailureRate": 0.2,
                     "revenue": [0.01, 0.02], "loadOutcomes": ["no_fill", "fill"], "displayOutcomes": ["fail"]}
  })");
  // Capturing starts before the read, and the check below wants no lines of any level, so a mere
  // warning about a known key would fail too.
  LogCapture log;
  const AdSdkSettings s = AdSdkSettings::fromJson(j, "AdSdk.json");
  EXPECT_EQ(log.lines().size(), 0u);
  EXPECT_EQ(s.seed, 42u);
  EXPECT_FLOAT_EQ(s.startLatency, 1.5f);
  EXPECT_EQ(s.consentDialogState, ConsentDialogState::Applies);
  EXPECT_EQ(s.countryCode, "DE");
  EXPECT_EQ(s.adUnits.at("b"), AdFormat::Rewarded);
  EXPECT_EQ(s.networks, std::vector<std::string>{"One"});
  EXPECT_FLOAT_EQ(s.rewardedDuration, 6.0f);
  EXPECT_FLOAT_EQ(s.interstitial.fillRate, 0.5f);
  // The second number of the revenue pair is the upper end of its range.
  EXPECT_DOUBLE_EQ(s.interstitial.revenueMax, 0.02);
  EXPECT_EQ(s.interstitial.loadOutcomes, (std::vector<std::string>{"no_fill", "fill"}));
  EXPECT_EQ(s.interstitial.displayOutcomes, std::vector<std::string>{"fail"});
}

struct BadValue {
  const char* json;
  const char* named;  ///< what the one error line names
};

class AdSdkSettingsBadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(AdSdkSettingsBadValue, OneLineNamesTheFileAndTheKeyAndTheDefaultStays) {
  LogCapture log;
  const AdSdkSettings s = AdSdkSettings::fromJson(nlohmann::json::parse(GetParam().json), "cfg/AdSdk.json");
  // Fatal on any other count, because the messages below read the first log line.
  ASSERT_EQ(log.count(LogLevel::Error), 1u) << GetParam().json;
  EXPECT_TRUE(log.contains("cfg/AdSdk.json")) << log.lines()[0].text;
  EXPECT_TRUE(log.contains(GetParam().named)) << log.lines()[0].text;
  // A default object to compare with. Exact equality is right even for the floats, as a refused
  // value must leave the field untouched.
  const AdSdkSettings d;
  EXPECT_EQ(s.interstitial.fillRate, d.interstitial.fillRate);
  EXPECT_EQ(s.seed, d.seed);
  EXPECT_EQ(s.interstitial.loadLatencyMin, d.interstitial.loadLatencyMin);
}

// The rows cover a wrong sign, wrong types, a rate above 1, a range whose ends are swapped,
// unknown words and unknown keys. A key inside a format block is named with its path. fillRate is
// known within such a block but not at the top level, so there it counts as unknown.
INSTANTIATE_TEST_SUITE_P(
    Values, AdSdkSettingsBadValue,
    ::testing::Values(BadValue{R"({"seed": -1})", "seed"}, BadValue{R"({"seed": "x"})", "seed"},
                      BadValue{R"({"interstitial": {"fillRate": 1.5}})", "interstitial.fillRate"},
                      BadValue{R"({"interstitial": {"loadLatency": [2, 1]}})", "interstitial.loadLatency"},
                      BadValue{R"({"interstitial": {"loadOutcomes": ["maybe"]}})", "interstitial.loadOutcomes"},
                      BadValue{R"({"interstitial": 3})", "interstitial"},
                      BadValue{R"({"consentDialog": "sometimes"})", "consentDialog"},
                      BadValue{R"({"adUnits": {"x": "video"}})", "adUnits"},
                      BadValue{R"({"fillRate": 1})", "unknown key fillRate"},
                      BadValue{R"({"interstitial": {"fill": 1}})", "unknown key interstitial.fill"}));

TEST(AdSdkSettings, TheDataFolderFileComesFirstAndABrokenOneGivesTheDefaults) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("adsdk-" + std::to_string(::getpid()));
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "assets");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(dir / "assets" / "AdSdk.json") << R"({"seed": 5})";
  // The first path does not exist yet, so the search moves on to the second and finds 5.
  EXPECT_EQ(AdSdkSettings::loadFirst({dir / "data" / "AdSdk.json", dir / "assets" / "AdSdk.json"}).seed, 5u);
  std::ofstream(dir / "data" / "AdSdk.json") << R"({"seed": 9})";
  EXPECT_EQ(AdSdkSettings::loadFirst({dir / "data" / "AdSdk.json", dir / "assets" / "AdSdk.json"}).seed, 9u);
  // The text is cut off and cannot be parsed.
  std::ofstream(dir / "data" / "AdSdk.json") << R"({"seed": )";
  LogCapture log;
  // The result is the default seed 1 and not the 5 of the second file: a file that exists but is
  // broken ends the search.
  EXPECT_EQ(AdSdkSettings::loadFirst({dir / "data" / "AdSdk.json", dir / "assets" / "AdSdk.json"}).seed, 1u);
  EXPECT_TRUE(log.contains((dir / "data" / "AdSdk.json").string()));
  // The checks above are the non-fatal kind, so a failed one still reaches this clean-up.
  fs::remove_all(dir);
}

TEST(AdSdkSettings, TheShippedFileReadsCleanly) {
  // The file is looked up from the source folder named in the environment, or else from the
  // working directory, which then has to be the source root.
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  LogCapture log;
  const auto s = AdSdkSettings::load(std::filesystem::path(src ? src : ".") / "assets/Config/AdSdk.json");
  // Fatal when the file was not read, because the result is dereferenced below.
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
  // Adding or removing an ad unit in the file means changing this number.
  EXPECT_EQ(s->adUnits.size(), 3u);
}

}  // namespace
}  // namespace engine::test
