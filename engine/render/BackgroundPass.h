#pragma once

#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class ShaderCache;

/// The uniforms of the backdrop (shaders::withBackdrop) in a program that draws it.
struct BackdropUniforms {
  int top = -1, bottom = -1, aspect = -1, glow = -1, vignette = -1, canvas = -1;
  void locate(const ShaderProgram& program);
  /// Sets them in the program in use.
  void set(const FrameContext& frame) const;
};

/// Fills the screen with the environment's vertical gradient, behind everything: drawn after the
/// opaque meshes at the far plane, it shades only the pixels they left.
class BackgroundPass {
 public:
  BackgroundPass() = default;
  ~BackgroundPass();
  BackgroundPass(const BackgroundPass&) = delete;
  BackgroundPass& operator=(const BackgroundPass&) = delete;

  /// Builds the shader and buffers; false (logged) when the shader fails.
  /// Builds the program (from `cache` when it holds it; null: from source).
  bool init(const ShaderCache* cache = nullptr);
  /// Covers what is still at the far plane of the viewport; leaves depth untouched.
  void draw(const FrameContext& frame, FrameStats& stats);

 private:
  ShaderProgram program_;
  uint32_t vao_ = 0;  // core profile draws need a bound vertex array, even an empty one
  BackdropUniforms backdrop_;
};

}  // namespace engine
