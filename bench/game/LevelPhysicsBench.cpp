// The game's own physics step (components included: transforms pushed to the bodies, poses
// written back, reports delivered) on a real level's world, against Bullet's bare step on copies
// of the same bodies and joints. Both start from the same moment of the level (the character
// hanging on the home screen; no rope solver runs in either) and run the same number of steps.
// They do not stay in the same motion: the game's reports reach its behaviours, which react (a
// part touching a zone, a trap), while the copy only falls and settles, so the two timings are of
// the same bodies, not of the same steps. bench/physics/frame_split.sh measures Bullet's share of
// the very same steps of a real autoplay instead. A whole headless frame is measured beside them.
#include <benchmark/benchmark.h>

#include "BulletClone.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace {

constexpr int kSteps = 2000;  // 40 s of game time

struct Level {
  engine::MemoryPrefsStore prefs;
  std::unique_ptr<app::Runtime> runtime;
  engine::PhysicsSystem* physics = nullptr;

  explicit Level(int level) {
    engine::Log::setConsoleLevel(engine::LogLevel::Error);
    prefs.setInt("LEVEL1", level);
    app::RuntimeConfig config;
    config.assetsDir = SNIPDROP_ASSETS_DIR;
    config.prefs = &prefs;
    runtime = std::make_unique<app::Runtime>(config);
    runtime->loadScene("Scenes/Main");
    for (int i = 0; i < 120; ++i) runtime->frame(1.0 / 60.0);
    physics = engine::PhysicsSystem::of(runtime->world());
  }
};

void BM_GamePhysicsStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (auto _ : state) level.physics->fixedStep(level.runtime->world(), 0.02f);
  state.counters["bodies"] = static_cast<double>(level.physics->physics().bodyCount());
}

void BM_RawBulletStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  BulletClone raw(level.physics->physics().bulletWorld());
  for (auto _ : state) raw.step(0.02f);
  state.counters["bodies"] = raw.bodies();
  state.counters["joints"] = raw.joints();
}

// A whole 60 Hz frame (five physics steps every six frames): behaviours, rope, physics, tweens.
void BM_GameHeadlessFrame(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (auto _ : state) level.runtime->frame(1.0 / 60.0);
}

// Interleaved, so a busy machine weighs on all of them alike.
BENCHMARK(BM_GamePhysicsStep)->Arg(1)->Arg(13)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStep)->Arg(1)->Arg(13)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameHeadlessFrame)->Arg(1)->Arg(13)->Iterations(kSteps * 6 / 5)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
