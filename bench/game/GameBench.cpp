// The game's own figures: the Home transition (old map destroyed, template copied, player reset)
// and how much faster than real time a level plays headless.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "game/session/Game.h"

namespace {

// The runtime keeps a pointer to `prefs`, so callers declare the store before the runtime and it
// is destroyed after it. The 30 frames run half a second of game time before anything is measured.
std::unique_ptr<app::Runtime> startGame(engine::MemoryPrefsStore& prefs, int level) {
  prefs.setInt("LEVEL1", level);
  app::RuntimeConfig config;
  config.assetsDir = SNIPDROP_ASSETS_DIR;
  config.prefs = &prefs;
  auto runtime = std::make_unique<app::Runtime>(config);
  runtime->loadScene("Scenes/Main");
  for (int i = 0; i < 30; ++i) runtime->frame(1.0 / 60.0);
  return runtime;
}

void BM_HomeTransition(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  engine::MemoryPrefsStore prefs;
  auto runtime = startGame(prefs, static_cast<int>(state.range(0)));
  Game* game = PGBehaviour::game();
  for (auto _ : state) {
    // Back to Playing before the clock starts, so each timed call is a real change from Playing to
    // Home.
    game->setState(Game::States::Playing);
    const auto t0 = std::chrono::steady_clock::now();
    game->setState(Game::States::Home);  // destroys the map at the frame's end, copies the template, resets
    const auto t1 = std::chrono::steady_clock::now();
    // With UseManualTime this span is the reported time: the setState(Home) call alone, without
    // the frame below that removes the old map.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    state.PauseTiming();
    runtime->frame(1.0 / 60.0);  // the old map goes
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HomeTransition)->Arg(1)->Arg(13)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LevelPlayedHeadless(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  double gameSeconds = 0.0, realSeconds = 0.0;
  for (auto _ : state) {
    engine::MemoryPrefsStore prefs;
    auto runtime = startGame(prefs, 1);
    app::PlanRunner runner(*runtime, {0.911f, 2.4f});
    const double g0 = runtime->world().time().time;
    // Starts after startGame, so loading stays out of the ratio; a plan still Running stops at 30
    // game seconds.
    const auto t0 = std::chrono::steady_clock::now();
    while (runner.tick() == app::Outcome::Running && runtime->world().time().time - g0 < 30.0) runtime->frame(1.0 / 60.0);
    realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gameSeconds += runtime->world().time().time - g0;
  }
  // A ratio of sums, so longer runs weigh more: 50 game seconds played in 2.5 real ones give 20.
  state.counters["times_real_time"] = gameSeconds / realSeconds;
}
// The time per iteration, unlike the counter, includes startGame.
BENCHMARK(BM_LevelPlayedHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
