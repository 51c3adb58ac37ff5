// One in-play frame (~60 meshes, 2 polylines, 200 particles, ~20 overlay rectangles and texts)
// at 540x1163, building the draw list and rendering it. Reports draw calls and heap
// allocations per frame (counted by the replaced operator new of AllocationCounter.cpp).
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/AllocationCounter.h"
#include "DemoScene.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Window.h"

namespace {

struct RenderFixture {
  std::unique_ptr<engine::Window> window;
  engine::MeshLibrary meshes;
  std::unique_ptr<engine::GlRenderer> renderer;
  engine::DrawList list;
  glm::ivec2 size{540, 1163};
};

void runFrames(benchmark::State& state, bool finish, bool animate = true) {
  const int samples = static_cast<int>(state.range(0));
  RenderFixture f;
  engine::WindowConfig config;
  config.size = f.size;
  config.vsync = false;
  config.hidden = true;
  config.msaaSamples = samples;
  f.window = engine::Window::create(config);
  if (!f.window) {
    state.SkipWithError("no OpenGL 3.3 window (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  f.renderer = engine::GlRenderer::create(f.meshes);
  if (!f.renderer) {
    state.SkipWithError("renderer did not start");
    return;
  }
  f.size = f.window->drawableSize();
  const engine::Camera camera = bench::demoCamera(glm::vec2(f.size));
  float time = 0.0f;
  // Warm up: the first frames rasterize texts and grow every buffer to its working size.
  for (int i = 0; i < 30; ++i) {
    f.list.clear();
    bench::buildDemoFrame(f.list, f.meshes, time, glm::vec2(f.size));
    f.renderer->render(f.list, camera, f.size);
    time += 1.0f / 60.0f;
  }
  engine::FrameStats stats;
  const uint64_t allocationsBefore = allocationCount();
  const uint64_t rasterizedBefore = f.renderer->textRasterizations();
  for (auto _ : state) {
    f.list.clear();
    bench::buildDemoFrame(f.list, f.meshes, time, glm::vec2(f.size));
    stats = f.renderer->render(f.list, camera, f.size);
    if (finish) f.renderer->finish();
    if (animate) time += 1.0f / 60.0f;
  }
  // Read before filling the counters: their map allocates.
  const uint64_t allocations = allocationCount() - allocationsBefore;
  const uint64_t rasterized = f.renderer->textRasterizations() - rasterizedBefore;
  const double frames = static_cast<double>(state.iterations());
  state.counters["msaa"] = f.window->msaaSamples();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
  state.counters["meshes"] = stats.meshes;
  state.counters["overlay_items"] = stats.overlayItems;
  // The demo's coin counter changes once per game second, so a few texts rasterize.
  state.counters["text_rasterizations_per_frame"] =
      static_cast<double>(rasterized) / frames;
  state.counters["heap_allocations_per_frame"] = static_cast<double>(allocations) / frames;
}

// CPU side only: the GL commands are queued, the GPU (llvmpipe: other CPU threads) runs behind.
void BM_RenderFrameSubmit(benchmark::State& state) { runFrames(state, false); }
// Whole frame: waits until the frame is drawn.
void BM_RenderFrameFinished(benchmark::State& state) { runFrames(state, true); }
// The same frame over and over (game paused): no text changes, so nothing may allocate.
void BM_RenderFrameStill(benchmark::State& state) { runFrames(state, false, false); }

}  // namespace

// The argument is the multisample count asked for (4: the window's default).
BENCHMARK(BM_RenderFrameSubmit)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameFinished)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameStill)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
