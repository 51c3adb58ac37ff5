// A whole rendered frame of the game at the default window size: the home screen of a level
// (the body hanging, saws turning, the interface drawn) and a moment in play just after the cut
// (the body falling, the cut's effects alive), each frame simulated, drawn and waited for. Run with
// SDL_VIDEODRIVER=offscreen to measure software rendering (llvmpipe).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/render/GlRenderer.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Session {
  engine::MemoryPrefsStore prefs;
  std::unique_ptr<app::Runtime> runtime;
};

std::unique_ptr<Session> start(int level) {
  auto g = std::make_unique<Session>();
  g->prefs.setInt("LEVEL1", level);
  app::RuntimeConfig config;
  // SNIPDROP_ASSETS points the bench at another copy of the assets (a variant to compare).
  const char* assets = std::getenv("SNIPDROP_ASSETS");
  config.assetsDir = assets && *assets ? assets : SNIPDROP_ASSETS_DIR;
  config.prefs = &g->prefs;
  config.offscreenRendering = true;
  g->runtime = std::make_unique<app::Runtime>(config);
  if (!g->runtime->loadScene("Scenes/Main") || !g->runtime->graphics().rendering()) g->runtime.reset();
  return g;
}

// Not inlined: callgrind counts the timed frames by this function (bench/game/frame_instructions.sh).
[[gnu::noinline]] void timeFrames(benchmark::State& state, app::Runtime& runtime) {
  engine::GlRenderer* renderer = runtime.graphics().renderer();
  // The frames before may still be waiting to be drawn: the first timed frame would draw them too.
  renderer->finish();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    runtime.frame(kFrame);
    renderer->finish();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  const glm::vec2 size = runtime.graphics().viewportSize();
  state.counters["width"] = size.x;
  state.counters["height"] = size.y;
  state.counters["draw_calls"] = runtime.graphics().lastStats().drawCalls;
}

void BM_HomeFrame(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  auto g = start(static_cast<int>(state.range(0)));
  if (!g->runtime) {
    state.SkipWithError("no offscreen rendering (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  for (int i = 0; i < 90; ++i) g->runtime->frame(kFrame);  // texts rasterized, buffers grown, body settled
  timeFrames(state, *g->runtime);
}
BENCHMARK(BM_HomeFrame)->Arg(2)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_FrameAfterTheCut(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  auto g = start(static_cast<int>(state.range(0)));
  if (!g->runtime) {
    state.SkipWithError("no offscreen rendering (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  const nlohmann::json plans = app::loadPlans(*g->runtime);
  const nlohmann::json& p = plans.value(std::to_string(state.range(0) - 1), nlohmann::json::object());
  app::Plan plan{p.value("pin", 0.5f), p.value("wait", 0.0f), p.value("via", -1.0f)};
  plan.startDelay = p.value("delay", 0.0f);
  app::PlanRunner runner(*g->runtime, plan);
  // Play up to the cut, then time the second that follows it: the fall and the cut's effects.
  for (int i = 0; i < 60 * 30; ++i) {
    runner.tick();
    g->runtime->frame(kFrame);
    Player* player = PGBehaviour::player();
    if (PGBehaviour::game()->state() == Game::States::Playing && player && !player->currentRope) break;
  }
  timeFrames(state, *g->runtime);
}
BENCHMARK(BM_FrameAfterTheCut)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
