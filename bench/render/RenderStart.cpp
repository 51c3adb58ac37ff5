// Our start-up path, to time beside bench_bare_gl: Window, mesh library and renderer (shaders,
// primitive meshes, fonts), then one full demo frame drawn, waited for and shown. With
// --backdrop, the renderer draws the backdrop once first (GlRenderer::warmUpBackdrop, what the
// game does on a helper thread while it builds its scene); with --warm-up, each kind of item once
// (GlRenderer::warmUp, which the game does right after its first frame). Either way the first
// frame's own cost shows apart.
// Usage: bench_render_start [--no-msaa] [--backdrop] [--warm-up]
#include <chrono>
#include <cstdio>
#include <cstring>

#include "DemoScene.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Window.h"

namespace {
double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  engine::WindowConfig config;
  config.size = {540, 1163};
  config.vsync = false;
  bool backdrop = false;
  bool warmUp = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-msaa") == 0) config.msaaSamples = 0;
    if (std::strcmp(argv[i], "--backdrop") == 0) backdrop = true;
    if (std::strcmp(argv[i], "--warm-up") == 0) warmUp = true;
  }
  auto window = engine::Window::create(config);
  if (!window) return 1;
  const double windowMs = msSince(start);
  engine::MeshLibrary meshes;
  const double meshesMs = msSince(start);
  auto renderer = engine::GlRenderer::create(meshes);
  if (!renderer) return 1;
  const double rendererMs = msSince(start);
  if (backdrop) renderer->warmUpBackdrop();
  if (warmUp) renderer->warmUp(meshes);
  const double warmUpMs = msSince(start);
  engine::DrawList list;
  const glm::ivec2 size = window->drawableSize();
  bench::buildDemoFrame(list, meshes, 0.0f, glm::vec2(size));
  const engine::FrameStats stats = renderer->render(list, bench::demoCamera(glm::vec2(size)), size);
  renderer->finish();
  window->swap();
  const double frameMs = msSince(start);
  std::printf("msaa %d: window %.1f ms, meshes %.1f ms, renderer %.1f ms, warm-up %.1f ms, first frame %.1f ms "
              "(cumulative; the first frame alone %.1f ms); %u draw calls, %u triangles\n",
              window->msaaSamples(), windowMs, meshesMs, rendererMs, warmUpMs, frameMs, frameMs - warmUpMs, stats.drawCalls,
              stats.triangles);
  return 0;
}
