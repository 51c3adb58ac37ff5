// A steady frame: 1,000 behaviours with per-frame and physics steps, 200 routines waiting and
// 200 tweens running. Reports time per frame and heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "tests/support/AllocationCounter.h"

namespace {

// The cheapest useful behaviour: one addition or increment per callback, so the time measured is
// mostly the engine's cost of calling it.
class Spinner : public engine::Behaviour {
 public:
  float angle = 0.0f;
  int fixedSteps = 0;

 protected:
  void update() override { angle += world().time().deltaTime; }
  void fixedUpdate() override { ++fixedSteps; }
};

class Waiter : public engine::Behaviour {
 public:
  int laps = 0;
  // Never finishes, so the routine stays in the waiting list for the whole run. At 60 frames a
  // second each wait lasts about 30 frames.
  engine::Routine loop() {
    for (;;) {
      co_await engine::WaitForSeconds(0.5f);
      ++laps;
    }
  }
};

void BM_SteadyFrame(benchmark::State& state) {
  engine::World world;
  auto& tweens = world.addSystem<engine::TweenSystem>();
  for (int i = 0; i < 1000; ++i) world.createObject("spinner").addComponent<Spinner>();
  for (int i = 0; i < 200; ++i) {
    auto& w = world.createObject("waiter").addComponent<Waiter>();
    w.startRoutine(w.loop());
  }
  for (int i = 0; i < 200; ++i) {
    engine::GameObject& o = world.createObject("tweened");
    // Durations run from 1.00 to 2.99 s, so the tweens reach their loop ends on different frames.
    // Endless loops keep all 200 running.
    tweens.localRotateBy(o.transform(), {0, 0, 1}, 360.0f, 1.0f + 0.01f * i)
        .setEase(engine::Ease::Linear)
        .setLoops(-1, engine::LoopType::Incremental);
  }
  // 120 frames are two seconds, enough for each routine to resume several times and for the
  // shorter tweens to loop.
  for (int i = 0; i < 120; ++i) world.runFrame(1.0 / 60.0);  // warm: pools and lists at size
  // Read after the warm-up, so allocations made by the setup and the first frames are left out.
  const uint64_t before = allocationCount();
  long frames = 0;
  for (auto _ : state) {
    world.runFrame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocationCount() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
