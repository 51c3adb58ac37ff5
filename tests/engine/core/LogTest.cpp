#include "engine/core/Log.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

/// The log's file output on a clock the test moves; every line the file got.
class LogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "snipdrop-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previousClock_ = Log::setClock([this] { return now_; });
    ASSERT_TRUE(Log::setFile(dir_ + "/log.txt"));
    Log::setConsoleLevel(LogLevel::Error);
  }
  void TearDown() override {
    Log::setFile("");
    Log::setClock(previousClock_);
    Log::setConsoleLevel(LogLevel::Info);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::vector<std::string> written() {
    Log::flush();
    std::ifstream in(dir_ + "/log.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  double now_ = 100.0;
  std::string dir_;
  Log::Clock previousClock_;
};

TEST_F(LogFileTest, ALineRepeatedEveryStepIsWrittenOnceASecondWithItsCount) {
  // 50 steps a second for 3 seconds, as a fault in the physics step would.
  for (int step = 0; step < 150; ++step) {
    now_ = 100.0 + step / 50.0;
    Log::error("rope: impulse is not finite");
  }
  const std::vector<std::string> lines = written();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[error] rope: impulse is not finite");
  EXPECT_EQ(lines[1], "[error] rope: impulse is not finite (repeated 49 times in 1.0 s)");
  EXPECT_EQ(lines[2], "[error] rope: impulse is not finite (repeated 49 times in 1.0 s)");
  EXPECT_EQ(lines[3], "[error] rope: impulse is not finite (repeated 49 more times)") << "the count still held at flush";
}

TEST_F(LogFileTest, DifferentLinesAndLevelsAreCountedApartAndAFinishedBurstIsReported) {
  Log::error("a");
  Log::warning("a");  // another level: its own line
  Log::error("b");
  Log::error("a");
  Log::error("a");
  now_ += 1.5;
  Log::info("later");  // the burst of "a" is over: its count goes out first
  Log::error("a");     // a second after the last one written: written again, nothing held since
  const std::vector<std::string> lines = written();
  const std::vector<std::string> expected = {
      "[error] a", "[warning] a", "[error] b", "[error] a (repeated 2 more times)", "[info] later", "[error] a"};
  EXPECT_EQ(lines, expected);
}

TEST_F(LogFileTest, TheSinkStillGetsEveryLine) {
  LogCapture capture;
  for (int i = 0; i < 10; ++i) Log::error("same");
  EXPECT_EQ(capture.count(LogLevel::Error), 10u);
  EXPECT_EQ(written().size(), 2u);
}

TEST(LogContextTest, WarningsAndErrorsNameTheInnermostContextWhileItLasts) {
  LogCapture capture;
  {
    LogContext outer("a copy of Scenes/Main.json");
    Log::error("first");
    {
      LogContext inner("a copy of Maps/Map3.json");
      Log::warning("second");
      Log::info("third");  // information lines keep their text
    }
    Log::error("fourth");
  }
  Log::error("fifth");
  ASSERT_EQ(capture.lines().size(), 5u);
  EXPECT_EQ(capture.lines()[0].text, "first (in a copy of Scenes/Main.json)");
  EXPECT_EQ(capture.lines()[1].text, "second (in a copy of Maps/Map3.json)");
  EXPECT_EQ(capture.lines()[2].text, "third");
  EXPECT_EQ(capture.lines()[3].text, "fourth (in a copy of Scenes/Main.json)");
  EXPECT_EQ(capture.lines()[4].text, "fifth");
}

// A helper thread's lines name its own scope, never the one the main thread is in meanwhile, and
// neither thread's scope ends the other's.
TEST(LogContextTest, EachThreadsLinesNameOnlyItsOwnContext) {
  LogCapture capture;
  {
    LogContext main("a copy of Scenes/Main.json");
    std::promise<void> helperInScope, mainLogged;
    std::thread helper([&] {
      Log::error("helper, no scope");
      LogContext own("the sounds");
      helperInScope.set_value();
      mainLogged.get_future().wait();
      Log::warning("helper, in its scope");
    });
    helperInScope.get_future().wait();
    Log::error("main, helper in its scope");
    mainLogged.set_value();
    helper.join();
    Log::error("main, helper gone");
  }
  ASSERT_EQ(capture.lines().size(), 4u);
  EXPECT_EQ(capture.lines()[0].text, "helper, no scope");
  EXPECT_EQ(capture.lines()[1].text, "main, helper in its scope (in a copy of Scenes/Main.json)");
  EXPECT_EQ(capture.lines()[2].text, "helper, in its scope (in the sounds)");
  EXPECT_EQ(capture.lines()[3].text, "main, helper gone (in a copy of Scenes/Main.json)");
}

}  // namespace
}  // namespace engine
