#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/FramePacer.h"

namespace engine::test {
namespace {

// Game-loop time on a fake clock: each frame works for `work` seconds, then the swap returns at
// the next vertical blank when the driver's vsync blocks, at once otherwise.
class LoopClock final : public FrameClock {
 public:
  double now() override { return t; }
  void sleepUntil(double time) override {
    if (time > t) {
      slept += time - t;
      t = time;
    }
  }
  void frame(double work, double vblankHz) {
    t += work;
    if (vblankHz > 0.0) t = std::ceil(t * vblankHz - 1e-9) / vblankHz;
  }
  double t = 100.0;
  double slept = 0.0;
};

struct RateCase {
  const char* name;
  FramePacing pacing;
  double vblankHz;  ///< 0: the swap never blocks
  double work;
  FramePacer::Mode mode;
  double fps;  ///< frames per second over ten seconds
};

TEST(FramePacer, KeepsTheDisplaysPaceWhateverTheDriverDoes) {
  const RateCase cases[] = {
      {"no vsync, refresh unknown: 60 Hz", {0.0, 0.0, false}, 0.0, 0.001, FramePacer::Mode::Limited, 60.0},
      {"no vsync, 75 Hz display", {75.0, 0.0, false}, 0.0, 0.001, FramePacer::Mode::Limited, 75.0},
      {"vsync accepted but not blocking", {60.0, 0.0, true}, 0.0, 0.0008, FramePacer::Mode::Limited, 60.0},
      {"vsync that blocks", {60.0, 0.0, true}, 60.0, 0.002, FramePacer::Mode::Vsync, 60.0},
      {"vsync on a 144 Hz display", {144.0, 0.0, true}, 144.0, 0.002, FramePacer::Mode::Vsync, 144.0},
      {"a cap below the refresh rate", {60.0, 24.0, true}, 60.0, 0.002, FramePacer::Mode::Probing, 24.0},
      {"a cap without vsync", {60.0, 30.0, false}, 0.0, 0.002, FramePacer::Mode::Limited, 30.0},
      {"a cap above a non-blocking refresh", {60.0, 120.0, true}, 0.0, 0.001, FramePacer::Mode::Limited, 60.0},
      {"frames slower than the refresh", {60.0, 0.0, false}, 0.0, 0.025, FramePacer::Mode::Limited, 40.0},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopClock clock;
    FramePacer pacer(clock, c.pacing);
    // One second to settle (the probe), then ten seconds counted.
    int frames = 0;
    const double settle = clock.t + 1.0;
    while (clock.t < settle) {
      clock.frame(c.work, c.vblankHz);
      pacer.endFrame();
    }
    const double start = clock.t;
    while (clock.t < start + 10.0) {
      clock.frame(c.work, c.vblankHz);
      pacer.endFrame();
      ++frames;
    }
    EXPECT_EQ(pacer.mode(), c.mode);
    EXPECT_NEAR(frames / (clock.t - start), c.fps, c.fps * 0.01);
  }
}

TEST(FramePacer, ASlowFrameIsNotMadeUpForByARushOfFrames) {
  LoopClock clock;
  FramePacer pacer(clock, {60.0, 0.0, false});
  for (int i = 0; i < 60; ++i) {
    clock.frame(0.001, 0.0);
    pacer.endFrame();
  }
  clock.frame(0.5, 0.0);  // a level load
  pacer.endFrame();
  const double after = clock.t;
  int frames = 0;
  while (clock.t < after + 1.0) {
    clock.frame(0.001, 0.0);
    pacer.endFrame();
    ++frames;
  }
  EXPECT_LE(frames, 61);
  EXPECT_GE(frames, 59);
}

TEST(FramePacer, RestartAfterAPauseDoesNotCatchUp) {
  LoopClock clock;
  FramePacer pacer(clock, {60.0, 0.0, false});
  for (int i = 0; i < 10; ++i) {
    clock.frame(0.001, 0.0);
    pacer.endFrame();
  }
  clock.t += 30.0;  // minimised
  pacer.restart();
  const double back = clock.t;
  clock.frame(0.001, 0.0);
  pacer.endFrame();
  clock.frame(0.001, 0.0);
  pacer.endFrame();
  // The first frame back counts from when it ended, not from the time before the pause.
  EXPECT_NEAR(clock.t - back, 0.001 + 2.0 / 60.0, 1e-9);
}

TEST(FramePacer, WorkingVsyncIsLeftAloneOnceConfirmed) {
  LoopClock clock;
  FramePacer pacer(clock, {60.0, 0.0, true});
  // The first frames are slow (shaders compile), which the probe ignores.
  for (int i = 0; i < FramePacer::kWarmupFrames + 1; ++i) {
    clock.frame(0.2, 60.0);
    pacer.endFrame();
  }
  EXPECT_EQ(pacer.mode(), FramePacer::Mode::Probing);
  for (int i = 0; i < FramePacer::kProbeFrames; ++i) {
    clock.frame(0.001, 60.0);
    pacer.endFrame();
  }
  EXPECT_EQ(pacer.mode(), FramePacer::Mode::Vsync);
  EXPECT_EQ(pacer.interval(), 0.0);
  EXPECT_EQ(clock.slept, 0.0);
}

}  // namespace
}  // namespace engine::test
