/*
 * Drives coroutine routines and delayed calls through a real world, one runFrame at a time, and
 * checks when they resume, stop and release their frames. The routines append to a log on their
 * component, which the tests read after a chosen number of frames. Nothing resumes between frames,
 * so the frame count and step decide what each log holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Recorder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class Waiter : public Behaviour {
 public:
  std::vector<std::string> log;
  Routine waitThenNote(float s, std::string what) {
    co_await WaitForSeconds(s);
    log.push_back(what);
  }
  Routine loop() {
    for (;;) {
      co_await NextFrame{};
      log.push_back("tick");
    }
  }
  /// A frame bigger than any pooled block: the buffer lives across the wait.
  Routine bigFrame() {
    // Filled before the wait and summed after it, so the array has to be part of the coroutine
    // frame, making that frame larger than 4096 bytes.
    char buffer[4096];
    for (size_t i = 0; i < sizeof buffer; ++i) buffer[i] = static_cast<char>(i);
    co_await NextFrame{};
    long sum = 0;
    // The cast undoes the sign of char, so bytes 128 to 255 add their full value.
    for (char c : buffer) sum += static_cast<unsigned char>(c);
    log.push_back(std::to_string(sum));
  }
  Routine stopsItself() {
    co_await NextFrame{};
    log.push_back("before");
    stopAllRoutines();
    log.push_back("after");  // runs: stopping takes effect when the routine suspends
    co_await NextFrame{};
    log.push_back("never");
  }
};

// Members initialise in declaration order: the world must exist before the object, and the object
// before its component.
struct RoutineTest : ::testing::Test {
  World world;
  GameObject& obj = world.createObject("o");
  Waiter& w = obj.addComponent<Waiter>();
};

TEST_F(RoutineTest, ZeroDelayRunsOnALaterFrameNotInsideTheCall) {
  bool ran = false;
  w.invokeAfter(0.0f, [&] { ran = true; });
  EXPECT_FALSE(ran);
  world.runFrame(kFrame);
  EXPECT_TRUE(ran);
}

TEST_F(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroRealTimeWaitsGoOn) {
  bool game = false, real = false;
  w.invokeAfter(0.5f, [&] { game = true; });
  // The last argument makes this wait count real time instead of scaled game time.
  w.invokeAfter(0.5f, [&] { real = true; }, true);
  world.time().timeScale = 0.0f;
  // 60 frames are one real second, past the 0.5 s delay, while game time gains nothing.
  for (int i = 0; i < 60; ++i) world.runFrame(kFrame);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  world.time().timeScale = 1.0f;
  // 29 frames give about 0.483 s of game time, still short of 0.5. The thirtieth lands on the
  // boundary, so one more frame is run to leave room for rounding.
  for (int i = 0; i < 29; ++i) world.runFrame(kFrame);
  EXPECT_FALSE(game);
  world.runFrame(kFrame);
  world.runFrame(kFrame);
  EXPECT_TRUE(game);
}

TEST_F(RoutineTest, WaitEndsAtTheFirstFrameReachingTheDelay) {
  w.startRoutine(w.waitThenNote(0.1f, "done"));
  for (int i = 0; i < 4; ++i) world.runFrame(0.02);
  EXPECT_TRUE(w.log.empty());
  world.runFrame(0.02);  // 5 x 0.02 = 0.1 exactly, despite rounding
  EXPECT_EQ(w.log, std::vector<std::string>{"done"});
}

TEST_F(RoutineTest, StopAllAndDestructionEndRoutines) {
  w.startRoutine(w.loop());
  world.runFrame(kFrame);
  world.runFrame(kFrame);
  EXPECT_EQ(w.log.size(), 2u);
  w.stopAllRoutines();
  world.runFrame(kFrame);
  EXPECT_EQ(w.log.size(), 2u);
  w.startRoutine(w.loop());
  // The object is removed at the end of the next frame, so the count is checked only after
  // runFrame.
  world.destroy(obj);
  world.runFrame(kFrame);
  EXPECT_EQ(world.routines().activeCount(), 0u);
}

TEST_F(RoutineTest, FramesAreReusedOnceFinishedAndLargeFramesStillRun) {
  // Twenty at once (more than are kept ready), finished, then twenty again: the second round
  // takes the frames the first one gave back.
  auto round = [&] {
    for (int i = 0; i < 20; ++i) w.startRoutine(w.waitThenNote(0.0f, "done"));
    world.runFrame(kFrame);
    EXPECT_EQ(world.routines().activeCount(), 0u);
  };
  round();
  // Taken after the first round; an unchanged count after the second means all twenty starts found
  // a block to reuse.
  const size_t fresh = routine_frames::freshBlocks();
  round();
  EXPECT_EQ(routine_frames::freshBlocks(), fresh);
  EXPECT_EQ(w.log.size(), 40u);

  // A frame beyond the largest block, and one stopped before it ends.
  w.log.clear();
  w.startRoutine(w.bigFrame());
  world.runFrame(kFrame);
  // The 4096 bytes hold 0 to 255 sixteen times: 16 x 32640 = 522240.
  EXPECT_EQ(w.log, (std::vector<std::string>{std::to_string(4096L / 256 * (255 * 256 / 2))}));
  // Stopped while waiting, so it never reaches its sum and the log stays at one entry.
  w.startRoutine(w.bigFrame());
  w.stopAllRoutines();
  world.runFrame(kFrame);
  EXPECT_EQ(w.log.size(), 1u);

  // Another thread keeps its own frames and gives them back when it ends.
  std::thread other([] {
    World w2;
    Waiter& w2w = w2.createObject("t").addComponent<Waiter>();
    for (int i = 0; i < 10; ++i) w2w.startRoutine(w2w.waitThenNote(0.0f, "t"));
    w2.runFrame(kFrame);
    EXPECT_EQ(w2w.log.size(), 10u);
    w2w.startRoutine(w2w.loop());  // still waiting when its world and thread end
  });
  other.join();
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
  w.startRoutine(w.stopsItself());
  // Four frames are more than the routine needs, so a resume after the second wait would have
  // logged "never".
  for (int i = 0; i < 4; ++i) world.runFrame(kFrame);
  EXPECT_EQ(w.log, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(world.routines().activeCount(), 0u);
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
  obj.setActive(false);
  LogCapture logs;
  // A refused start returns 0 as its id and logs one error.
  EXPECT_EQ(w.invokeAfter(0.0f, [] {}), 0u);
  EXPECT_EQ(logs.count(LogLevel::Error), 1u);
}

TEST_F(RoutineTest, CallbackStartingAnotherDelayedCallRunsItLater) {
  int runs = 0;
  w.invokeAfter(0.0f, [&] {
    ++runs;
    // Queued while the frame is resuming routines; even with zero delay it waits for the next
    // frame, so a callback that restarts itself cannot loop within one frame.
    w.invokeAfter(0.0f, [&] { ++runs; });
  });
  world.runFrame(kFrame);
  EXPECT_EQ(runs, 1);
  world.runFrame(kFrame);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace engine::test
