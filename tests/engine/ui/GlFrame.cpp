/*
 * Opens one hidden SDL window with a GL renderer the first time it is asked for, and shares it
 * between tests. A test gets the frame, passes a draw list to render(), and receives an upright,
 * opaque RGBA copy of the pixels to sample or save as a PNG. Setup runs in a fixed order, window
 * then renderer then glReadPixels, and any failure yields nullptr.
 */
#include "GlFrame.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/Window.h"

namespace engine::test {

// Coordinates are truncated, not rounded, and a point outside the frame reads as black. In a frame
// 360 wide, (10.7, 2) reads byte (2 * 360 + 10) * 4 = 2920.
Pixels::Pixel Pixels::at(glm::vec2 p) const {
  const int x = static_cast<int>(p.x);
  const int y = static_cast<int>(p.y);
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

struct GlFrame::Impl {
  std::unique_ptr<Window> window;
  MeshLibrary meshes;
  std::unique_ptr<GlRenderer> renderer;  // destroyed before the window
  using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  ReadPixels readPixels = nullptr;

  ~Impl() { renderer.reset(); }
};

GlFrame::GlFrame() : impl_(std::make_unique<Impl>()) {}
GlFrame::~GlFrame() = default;

GlFrame* GlFrame::get() {
  // The static runs this once, so a failed setup is remembered: later calls return nullptr without
  // trying again.
  static std::unique_ptr<GlFrame> frame = []() -> std::unique_ptr<GlFrame> {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::unique_ptr<GlFrame> f(new GlFrame());
    WindowConfig config;
    config.size = {kWidth, kHeight};
    config.vsync = false;
    config.hidden = true;
    config.msaaSamples = 0;
    f->impl_->window = Window::create(config);
    if (!f->impl_->window) return nullptr;
    f->impl_->renderer = GlRenderer::create(f->impl_->meshes);
    if (!f->impl_->renderer) return nullptr;
    f->impl_->readPixels = reinterpret_cast<Impl::ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    if (!f->impl_->readPixels) return nullptr;
    return f;
  }();
  return frame.get();
}

glm::ivec2 GlFrame::size() const { return impl_->window->drawableSize(); }

Pixels GlFrame::render(const DrawList& list, glm::vec3 background) {
  Environment env;
  env.backgroundTop = env.backgroundBottom = background;
  env.backgroundGlow = 0.0f;
  env.vignette = 0.0f;
  impl_->renderer->setEnvironment(env);
  const glm::ivec2 s = size();
  const Camera camera = Camera::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.8f, static_cast<float>(s.x) / s.y, 1.0f, 50.0f);
  impl_->renderer->render(list, camera, s);
  Pixels out;
  out.width = s.x;
  out.height = s.y;
  out.rgba.resize(static_cast<size_t>(s.x) * static_cast<size_t>(s.y) * 4);
  impl_->readPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // GL rows start at the bottom.
  const size_t stride = static_cast<size_t>(s.x) * 4;
  std::vector<uint8_t> row(stride);
  // Swaps rows from both ends inwards: with 776 rows, row 0 trades with row 775. The middle row of
  // an odd height stays put.
  for (int y = 0; y < s.y / 2; ++y) {
    uint8_t* top = out.rgba.data() + static_cast<size_t>(y) * stride;
    uint8_t* bottom = out.rgba.data() + static_cast<size_t>(s.y - 1 - y) * stride;
    std::memcpy(row.data(), top, stride);
    std::memcpy(top, bottom, stride);
    std::memcpy(bottom, row.data(), stride);
  }
  // Blending can leave any alpha behind, so it is forced opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

uint64_t GlFrame::textRasterizations() const { return impl_->renderer->textRasterizations(); }

bool GlFrame::savePng(const Pixels& pixels, const std::string& path) {
  PixelImage image;
  image.width = pixels.width;
  image.height = pixels.height;
  image.rgba = pixels.rgba;
  return engine::savePng(image, path);
}

}  // namespace engine::test
