#pragma once

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class DrawList;
}

namespace engine::test {

/// A read-back frame, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  struct Pixel {
    int r, g, b;
  };
  Pixel at(glm::vec2 p) const;
};

/// One hidden offscreen window and renderer for the GL tests of this binary.
///
/// Kept in its own translation unit: the renderer's headers declare a pixel struct named
/// engine::Image, which collides with the interface's Image component, so no test that uses
/// interface images includes them, and frames are read back here without that struct.
class GlFrame {
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 776;

  /// The shared frame, or nullptr when no GL 3.3 context can be had.
  static GlFrame* get();
  ~GlFrame();

  glm::ivec2 size() const;
  /// Renders `list` over a flat `background` and reads the frame back.
  Pixels render(const DrawList& list, glm::vec3 background);
  /// Texts rasterized by the renderer's text cache since it started.
  uint64_t textRasterizations() const;
  /// Writes a PNG (false and a log line on failure).
  static bool savePng(const Pixels& pixels, const std::string& path);

 private:
  struct Impl;
  GlFrame();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::test

#define UI_GL_FRAME(name)                                           \
  ::engine::test::GlFrame* name = ::engine::test::GlFrame::get(); \
  if (name == nullptr) GTEST_SKIP() << "no OpenGL 3.3 context (run with SDL_VIDEODRIVER=offscreen)"
