// Renders the demo frame once and writes it as a PNG: a quick look at the renderer without a
// person at the screen. Usage: render_demo_shot OUT.png [WxH]
#include <cstdio>
#include <string>

#include "DemoScene.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/WindowSize.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [WxH]\n", argv[0]);
    return 2;
  }
  engine::WindowConfig config;
  config.size = {540, 1163};
  if (argc > 2) {
    auto size = engine::parseWindowSize(argv[2]);
    if (!size) {
      std::fprintf(stderr, "bad size '%s' (expected WxH)\n", argv[2]);
      return 2;
    }
    config.size = *size;
  }
  config.vsync = false;
  auto window = engine::Window::create(config);
  if (!window) return 1;
  engine::MeshLibrary meshes;
  auto renderer = engine::GlRenderer::create(meshes);
  if (!renderer) return 1;
  engine::DrawList list;
  const glm::ivec2 size = window->drawableSize();
  bench::buildDemoFrame(list, meshes, 1.3f, glm::vec2(size));
  const engine::FrameStats stats = renderer->render(list, bench::demoCamera(glm::vec2(size)), size);
  std::printf("draw calls %u, triangles %u\n", stats.drawCalls, stats.triangles);
  return renderer->saveScreenshot(argv[1]) ? 0 : 1;
}
