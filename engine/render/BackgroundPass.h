#pragma once

#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class ShaderCache;

/// Fills the screen with the environment's vertical gradient, behind everything.
class BackgroundPass {
 public:
  BackgroundPass() = default;
  ~BackgroundPass();
  BackgroundPass(const BackgroundPass&) = delete;
  BackgroundPass& operator=(const BackgroundPass&) = delete;

  /// Builds the shader and buffers; false (logged) when the shader fails.
  /// Builds the program (from `cache` when it holds it; null: from source).
  bool init(const ShaderCache* cache = nullptr);
  /// Covers the viewport; leaves depth untouched.
  void draw(const FrameContext& frame, FrameStats& stats);

 private:
  ShaderProgram program_;
  uint32_t vao_ = 0;  // core profile draws need a bound vertex array, even an empty one
  int uTop_ = -1, uBottom_ = -1, uAspect_ = -1, uGlow_ = -1, uVignette_ = -1;
};

}  // namespace engine
