#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/MeshId.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"

namespace engine {

class MeshPass;
class ShaderCache;

/// Shadows of the opaque meshes on the backdrop, drawn after them: each shape moved the way the
/// light throws it and laid flat just before the far plane, so that it shows only where the
/// backdrop does. Edges fade out in the shader: a box's over the softness beyond its edge, a
/// round shape's towards its silhouette. Fainter fragments lie a little farther back, so that
/// where shapes overlap the darkest wins the depth test and nothing darkens twice. Boxes, most of
/// a level, go in one instanced call.
class DropShadowPass {
 public:
  DropShadowPass() = default;
  ~DropShadowPass();
  DropShadowPass(const DropShadowPass&) = delete;
  DropShadowPass& operator=(const DropShadowPass&) = delete;

  bool init(const ShaderCache* cache = nullptr);
  /// `box` names the cube mesh (grown along its axes, its normals being per face).
  void draw(std::span<const MeshItem> items, const MeshPass& meshes, MeshId box, const FrameContext& frame,
            FrameStats& stats);

 private:
  void drawShadows(std::span<const MeshItem> items, const MeshPass& meshes, float softness, float alpha,
                   const FrameContext& frame, FrameStats& stats);

  ShaderProgram program_, boxProgram_;
  int uViewProj_ = -1, uModel_ = -1, uNormalMatrix_ = -1, uOffset_ = -1, uGrow_ = -1, uDepth_ = -1, uDepthSpread_ = -1,
      uFeather_ = -1, uColor_ = -1;
  int uBoxViewProj_ = -1, uBoxOffset_ = -1, uBoxGrow_ = -1, uBoxDepth_ = -1, uBoxDepthSpread_ = -1,
      uBoxColor_ = -1;
  uint32_t boxVao_ = 0;
  uint32_t boxSource_ = 0;  ///< the cube's vertex buffer the box array was set up with
  StreamBuffer boxInstances_;
  std::vector<glm::mat4> boxes_;
  int boxIndexCount_ = 0;
};

}  // namespace engine
