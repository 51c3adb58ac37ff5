/*
 * Checks the log of attribution events and the manager that passes events on to its adapters. The
 * log writes one JSON line per event to events.jsonl and keeps the latest records in memory, so
 * the tests compare the file, the last line and the records. The manager tests launch the hub,
 * attach adapters that write into a shared journal, and compare the order of calls. Time is passed
 * in as Unix milliseconds, which makes the written lines predictable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "ServiceFixture.h"
#include "engine/sdk/attribution/AttributionSdk.h"
#include "engine/sdk/attribution/SdkCallRecorder.h"
#include "services/analytics/MmpBaseManager.h"
#include "services/analytics/TenjinManager.h"
#include "tests/support/AllocationCounter.h"

namespace snipdrop::test {
namespace {

// A line that is not valid JSON becomes a discarded value instead of throwing, so a broken line
// shows up as a failed comparison. A missing file gives an empty list.
std::vector<nlohmann::json> readLines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line, nullptr, false));
  return out;
}

TEST(AttributionEventLogTest, EachEventIsOneJsonLineWithTimeNameAndParameters) {
  TempDir dir;
  AttributionEventLog log;
  log.setFolder(dir.root().string());
  // Nine o'clock plus 26 minutes plus 53,589 ms gives the 09:26:53.589 expected below.
  log.Append(utcMs(2024, 3, 14, 9) + 26 * 60'000 + 53'589, "retention_d1");
  log.Append(utcMs(2040, 1, 1, 0), "level_finished", {{"level", 3}});

  AttributionEventLog reopened;  // a later launch appends to the same file
  reopened.setFolder(dir.root().string());
  reopened.Append(0, "20_game_launch");

  const std::vector<nlohmann::json> lines = readLines(log.path());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"time": "2024-03-14T09:26:53.589Z", "event": "retention_d1", "params": {}})"));
  EXPECT_EQ(lines[1]["time"], "2040-01-01T00:00:00.000Z");
  EXPECT_EQ(lines[1]["params"], nlohmann::json({{"level", 3}}));
  EXPECT_EQ(lines[2]["event"], "20_game_launch");
  struct stat st{};
  ASSERT_EQ(::stat(log.path().c_str(), &st), 0);
  // The mask keeps the permission bits; 0600 lets the owner alone read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the player's data stays private";
}

TEST(AttributionEventLogTest, TheLineIsTheCompactJsonOfTimeEventAndSortedParameters) {
  // Escapes, non-ASCII text, bytes that are not UTF-8 (replaced), numbers of every kind.
  const nlohmann::json params = {{"impression",
                                  {{"ad_unit_id", "snipdrop-rewarded"},
                                   {"format", "rewarded"},
                                   {"network_name", "Net \"Q\"\n"},
                                   {"network_placement", "caf\xc3\xa9"},
                                   {"placement", "bad\xff"},
                                   {"creative_id", ""},
                                   {"revenue", 0.04},
                                   {"country_code", "FR"}}},
                                 {"sent", true},
                                 {"level", 3},
                                 {"big", 1e21},
                                 {"neg", -2}};
  AttributionEventLog log;
  for (int round = 0; round < 2; ++round) {  // a refilled line is the same as the first
    log.Append(utcMs(2024, 3, 14, 9) + 26 * 60'000 + 53'589, "tenjin.adRevenue\t\xfe", params);
    EXPECT_EQ(log.lastLine(),
              "{\"time\":\"2024-03-14T09:26:53.589Z\",\"event\":\"tenjin.adRevenue\\t\xef\xbf\xbd\",\"params\":{\"big\":"
              "1e+21,\"impression\":{\"ad_unit_id\":\"snipdrop-rewarded\",\"country_code\":\"FR\",\"creative_id\":\"\","
              "\"format\":\"rewarded\",\"network_name\":\"Net \\\"Q\\\"\\n\",\"network_placement\":\"caf\xc3\xa9\","
              "\"placement\":\"bad\xef\xbf\xbd\",\"revenue\":0.04},\"level\":3,\"neg\":-2,\"sent\":true}}\n");
  }
  // This line is also far shorter than the one before it, so leftovers from a reused buffer would
  // be seen.
  log.Append(5, "short", nlohmann::json::array({1, 2}));
  EXPECT_EQ(log.lastLine(), "{\"time\":\"1970-01-01T00:00:00.005Z\",\"event\":\"short\",\"params\":{}}\n")
      << "parameters that are not an object are written as {}";
  // The two rounds above are records 0 and 1, which makes the short event record 2.
  EXPECT_EQ(log.record(2).params, "{}");
  const nlohmann::json kept = nlohmann::json::parse(log.record(0).params);
  EXPECT_EQ(kept["impression"]["revenue"], 0.04);
  EXPECT_EQ(kept["sent"], true);
}

TEST(AttributionEventLogTest, TheLatestRecordsAreKeptOldestFirst) {
  AttributionEventLog log;
  // Three events more than the log holds, so e0, e1 and e2 drop out and e3 becomes the oldest.
  const size_t total = AttributionEventLog::kKept + 3;
  for (size_t i = 0; i < total; ++i) log.Append(static_cast<int64_t>(i), "e" + std::to_string(i), {{"i", i}});
  ASSERT_EQ(log.recordCount(), AttributionEventLog::kKept);
  EXPECT_EQ(log.record(0).event, "e3");
  EXPECT_EQ(log.record(0).unixMs, 3);
  EXPECT_EQ(log.record(AttributionEventLog::kKept - 1).event, "e" + std::to_string(total - 1));
  EXPECT_EQ(log.record(AttributionEventLog::kKept - 1).params, "{\"i\":" + std::to_string(total - 1) + "}");
}

/// Hands the SDK's calls to a log at a fixed time.
class LogRecorder : public engine::sdk::SdkCallRecorder {
 public:
  explicit LogRecorder(AttributionEventLog& log) : log(log) {}
  void recordCall(std::string_view call, const nlohmann::json& params) override { log.Append(1, call, params); }
  // Not owned, so the log has to outlive the recorder and the SDK that calls it.
  AttributionEventLog& log;
};

TEST(AttributionEventLogTest, ReportsAndEventsInPlayAllocateNothingOnceTheLogIsWarm) {
  TempDir dir;
  AttributionEventLog log;
  log.setFolder(dir.root().string());
  LogRecorder recorder(log);
  auto sdk = engine::sdk::AttributionSdk::getInstance("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", &recorder, "");
  ASSERT_TRUE(sdk);
  sdk->subscribeAppLovinImpressions();
  // Built once and refilled in the loop, so the JSON object itself is not created again for each
  // report.
  nlohmann::json impression = engine::sdk::AttributionSdk::blankImpression();
  engine::AdInfo ad{"snipdrop-banner", "banner", "Mintegral Exchange Network", "mintegral_exchange_network_banner",
                    "level_banner", "cr_48213", 0.0021};
  // These strings exist before counting starts. The conditional in the loop picks one of them by
  // reference and makes no copy.
  const std::string finished = "level_finished", reached = "30_level_reached";
  // Every record of the ring is filled once: after that, reports and events reuse what they hold.
  for (size_t i = 0; i < AttributionEventLog::kKept; ++i) sdk->sendEvent("warm");
  const uint64_t before = allocationCount();
  // Each round writes two records, a report and an event, so the ring is overwritten four times in
  // full.
  for (int i = 0; i < 2 * static_cast<int>(AttributionEventLog::kKept); ++i) {
    ad.revenue = 0.001 * i;
    ad.format = i % 2 ? "interstitial" : "banner";
    TenjinManager::FillImpression(impression, "unit", ad, "FR");
    sdk->reportAdRevenue(impression);
    sdk->sendEvent(i % 2 ? finished : reached);
  }
  EXPECT_EQ(allocationCount() - before, 0u);
  // The event is the newest record and the report stands just before it. The last index is odd,
  // hence "interstitial".
  const nlohmann::json last = nlohmann::json::parse(log.record(log.recordCount() - 2).params);
  EXPECT_EQ(last["impression"]["network_name"], "Mintegral Exchange Network");
  EXPECT_EQ(last["impression"]["format"], "interstitial");
  EXPECT_EQ(log.record(log.recordCount() - 1).event, "tenjin.sendEvent");
}

TEST(AttributionEventLogTest, AnUnwritableFolderLogsOnceAndKeepsTheRecords) {
  TempDir dir;
  AttributionEventLog log;
  // Neither level of this path exists, so the file cannot be opened. The second event must not
  // repeat the error, and both stay readable in memory.
  log.setFolder((dir.root() / "missing" / "deeper").string());
  engine::LogCapture lines;
  log.Append(1, "a");
  log.Append(2, "b");
  EXPECT_EQ(lines.count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(lines.contains("events.jsonl"));
  ASSERT_EQ(log.recordCount(), 2u);
  EXPECT_EQ(log.record(1).event, "b");
}

/// An adapter that writes down what reaches it.
class RecordingAdapter : public MmpBaseManager {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string name;
  // Notes whether the object is already active, which shows that the manager wakes an adapter
  // before calling Init.
  void Init() override { journal->push_back(name + " init, active " + (gameObject().activeSelf() ? "yes" : "no")); }
  void SendEvent(const std::string& e) override { journal->push_back(name + " " + e); }
  void SetConsent(bool c) override { journal->push_back(name + (c ? " consent" : " no consent")); }
};

class MmpManagerTest : public ServiceLaunches {};

TEST_F(MmpManagerTest, InitStartsTheAdaptersInOrderThenRaisesOnce) {
  // The ads part is left out so that attribution has not started yet when the test adds its
  // adapters and calls Init itself.
  launchOn(2024, 3, 14, HubLayout{.ads = false});
  MmpManager& mmp = *hub->mmpManager();
  std::vector<std::string> journal;
  for (const char* name : {"adjust", "tenjin"}) {
    engine::GameObject& o = world->createObject(name, &mmp.gameObject());
    o.setActive(false);  // adapters of a provider stay asleep until started
    auto& a = o.addComponent<RecordingAdapter>();
    a.journal = &journal;
    a.name = name;
    mmp.AddAdapter(a);
  }
  mmp.OnMmpsInit.addListener([&] { journal.push_back("raised"); });
  // An event sent before Init is passed on at once. It is not held back, so it appears a single
  // time in the journal.
  mmp.SendEvent("early");
  mmp.Init();
  // A second Init changes nothing: no adapter starts again and the listener is not called twice.
  mmp.Init();
  mmp.SendEvent("level_finished");
  mmp.SetConsent(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"adjust early", "tenjin early", "adjust init, active yes",
                                               "tenjin init, active yes", "raised", "adjust level_finished",
                                               "tenjin level_finished", "adjust no consent", "tenjin no consent"}));
  EXPECT_EQ(events(), (std::vector<std::string>{"early", "level_finished"}));
  EXPECT_TRUE(mmp.IsInit());
}

TEST_F(MmpManagerTest, WithoutADataFolderNothingIsWrittenButEventsAreKept) {
  // The first world is released before the path is emptied, and the launch that follows starts a
  // hub without a folder.
  world = nullptr;
  folder.path.clear();
  launchOn(2024, 3, 14);
  hub->mmpManager()->SendEvent("x");
  EXPECT_FALSE(std::filesystem::exists(data.root() / "events.jsonl"));
  // The record in memory does not depend on the file, so the event can still be read.
  ASSERT_EQ(hub->mmpManager()->eventLog().recordCount(), 1u);
}

}  // namespace
}  // namespace snipdrop::test
