// Our start-up path, to time beside bench_bare_gl: Window, mesh library and renderer (shaders,
// primitive meshes, fonts), then one full demo frame drawn, waited for and shown.
// Usage: bench_render_start [--no-msaa]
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
  if (argc > 1 && std::strcmp(argv[1], "--no-msaa") == 0) config.msaaSamples = 0;
  auto window = engine::Window::create(config);
  if (!window) return 1;
  const double windowMs = msSince(start);
  engine::MeshLibrary meshes;
  const double meshesMs = msSince(start);
  auto renderer = engine::GlRenderer::create(meshes);
  if (!renderer) return 1;
  const double rendererMs = msSince(start);
  engine::DrawList list;
  const glm::ivec2 size = window->drawableSize();
  bench::buildDemoFrame(list, meshes, 0.0f, glm::vec2(size));
  const engine::FrameStats stats = renderer->render(list, bench::demoCamera(glm::vec2(size)), size);
  renderer->finish();
  window->swap();
  const double frameMs = msSince(start);
  std::printf("msaa %d: window %.1f ms, meshes %.1f ms, renderer %.1f ms, first frame %.1f ms (cumulative); %u draw calls, "
              "%u triangles\n", window->msaaSamples(), windowMs, meshesMs, rendererMs, frameMs, stats.drawCalls, stats.triangles);
  return 0;
}
