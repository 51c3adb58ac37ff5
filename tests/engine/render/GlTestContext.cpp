#include "GlTestContext.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine::test {

GlTestContext* GlTestContext::get() {
  // Never destroyed: the GL driver then stays loaded until the process ends, so leak reports
  // from inside it name the driver (see lsan.supp) instead of an unloaded module. Everything
  // it holds stays reachable, so it is not itself reported.
  static GlTestContext* context = [] {
    // Tests run headless: the offscreen driver unless the caller chose one (xvfb-run sets x11).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto c = std::make_unique<GlTestContext>();
    WindowConfig config;
    config.size = {kWidth, kHeight};
    config.vsync = false;
    config.hidden = true;
    config.msaaSamples = 0;  // exact pixel values at the sampled points
    c->window = Window::create(config);
    if (!c->window) return static_cast<GlTestContext*>(nullptr);
    c->renderer = GlRenderer::create(c->meshes);
    if (!c->renderer) return static_cast<GlTestContext*>(nullptr);
    return c.release();
  }();
  return context;
}

Camera GlTestContext::camera() const {
  const glm::vec2 s = size();
  // Height of the view at distance 10 is 2 * 10 * tan(fov / 2) = 4.
  const float fov = 2.0f * std::atan(0.2f);
  return Camera::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, fov, s.x / s.y, 1.0f, 50.0f);
}

PixelImage GlTestContext::renderAndRead(const DrawList& list, FrameStats* stats) {
  Environment env;
  env.backgroundTop = env.backgroundBottom = {0.5f, 0.5f, 0.5f};
  env.backgroundGlow = 0.0f;
  env.vignette = 0.0f;
  renderer->setEnvironment(env);
  const FrameStats frame = renderer->render(list, camera(), size());
  if (stats != nullptr) *stats = frame;
  PixelImage image;
  EXPECT_TRUE(renderer->readPixels(image));
  return image;
}

int colorDistance(PixelImage::Pixel a, PixelImage::Pixel b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace engine::test
