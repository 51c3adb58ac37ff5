#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/Window.h"

namespace engine::test {

/// One offscreen window and renderer shared by every GL test of the binary (opening a context
/// per test would dominate the run time). Tests call GL_TEST_CONTEXT() first.
struct GlTestContext {
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 480;

  std::unique_ptr<Window> window;
  MeshLibrary meshes;
  std::unique_ptr<GlRenderer> renderer;  // destroyed before the window

  ~GlTestContext() { renderer.reset(); }

  /// The shared context, or nullptr when this machine cannot give a GL 3.3 context.
  static GlTestContext* get();

  glm::ivec2 size() const { return window->drawableSize(); }
  /// A camera at z = 10 looking at the origin; the view is 4 world units high.
  Camera camera() const;
  /// Renders `list` with a plain environment (flat grey backdrop) and reads the frame back.
  PixelImage renderAndRead(const DrawList& list, FrameStats* stats = nullptr);
};

/// Channel-wise distance between two pixels.
int colorDistance(PixelImage::Pixel a, PixelImage::Pixel b);

}  // namespace engine::test

#define GL_TEST_CONTEXT(name)                                                              \
  ::engine::test::GlTestContext* name = ::engine::test::GlTestContext::get();               \
  if (name == nullptr) GTEST_SKIP() << "no OpenGL 3.3 context (run with SDL_VIDEODRIVER=offscreen)"
