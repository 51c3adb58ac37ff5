#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "ServiceFixture.h"
#include "services/analytics/MmpBaseManager.h"

namespace snipdrop::test {
namespace {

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
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the player's data stays private";
}

TEST(AttributionEventLogTest, AnUnwritableFolderLogsOnceAndKeepsTheRecords) {
  TempDir dir;
  AttributionEventLog log;
  log.setFolder((dir.root() / "missing" / "deeper").string());
  engine::LogCapture lines;
  log.Append(1, "a");
  log.Append(2, "b");
  EXPECT_EQ(lines.count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(lines.contains("events.jsonl"));
  ASSERT_EQ(log.records().size(), 2u);
  EXPECT_EQ(log.records()[1].event, "b");
}

/// An adapter that writes down what reaches it.
class RecordingAdapter : public MmpBaseManager {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string name;
  void Init() override { journal->push_back(name + " init, active " + (gameObject().activeSelf() ? "yes" : "no")); }
  void SendEvent(const std::string& e) override { journal->push_back(name + " " + e); }
  void SetConsent(bool c) override { journal->push_back(name + (c ? " consent" : " no consent")); }
};

class MmpManagerTest : public ServiceLaunches {};

TEST_F(MmpManagerTest, InitStartsTheAdaptersInOrderThenRaisesOnce) {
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
  mmp.SendEvent("early");
  mmp.Init();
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
  world = nullptr;
  folder.path.clear();
  launchOn(2024, 3, 14);
  hub->mmpManager()->SendEvent("x");
  EXPECT_FALSE(std::filesystem::exists(data.root() / "events.jsonl"));
  ASSERT_EQ(hub->mmpManager()->eventLog().records().size(), 1u);
}

}  // namespace
}  // namespace snipdrop::test
