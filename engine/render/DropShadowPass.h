#pragma once

#include <span>

#include <glm/vec2.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class MeshPass;
class ShaderCache;

/// Soft shadows of the opaque meshes on the backdrop: their silhouettes, moved by the
/// environment's offset, drawn at a quarter of the canvas's resolution, blurred, then laid over
/// the backdrop before the meshes are drawn.
class DropShadowPass {
 public:
  DropShadowPass() = default;
  ~DropShadowPass();
  DropShadowPass(const DropShadowPass&) = delete;
  DropShadowPass& operator=(const DropShadowPass&) = delete;

  bool init(const ShaderCache* cache = nullptr);
  /// Draws and blurs the silhouettes into the pass's own targets. Leaves framebuffer 0 bound with
  /// the viewport undefined (the caller sets its own). False when shadows are off or nothing casts.
  bool prepare(std::span<const MeshItem> items, const MeshPass& meshes, const FrameContext& frame, FrameStats& stats);
  /// Lays the prepared shadows over what the current framebuffer holds (its canvas viewport set).
  void composite(const FrameContext& frame, FrameStats& stats);

 private:
  void resize(glm::ivec2 size);

  ShaderProgram silhouette_, blur_, composite_;
  int uSilViewProj_ = -1, uSilModel_ = -1, uBlurStep_ = -1, uBlurTexture_ = -1, uCompTexture_ = -1, uCompColor_ = -1;
  uint32_t vao_ = 0;
  uint32_t framebuffers_[2] = {0, 0};
  uint32_t textures_[2] = {0, 0};
  glm::ivec2 size_{0, 0};
};

}  // namespace engine
