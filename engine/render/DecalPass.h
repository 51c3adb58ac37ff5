#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/BillboardProgram.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/QuadBatch.h"

namespace engine {

class ShaderCache;

/// Draws a frame's decals in one instanced call: contact shadows darken the surface they lie
/// on, glints add light. Depth-tested against the scene, writing no depth.
class DecalPass {
 public:
  DecalPass() = default;
  DecalPass(const DecalPass&) = delete;
  DecalPass& operator=(const DecalPass&) = delete;

  bool init(const ShaderCache* cache = nullptr);
  /// Draws the contact shadows (`glints` false) or the glints of `list`.
  void draw(const DrawList& list, const FrameContext& frame, bool glints, FrameStats& stats);

 private:
  struct Instance {
    float centerSize[4];
    uint32_t color;
    float shape[4];
  };

  BillboardProgram program_;  // built at the first decal
  QuadBatch quads_;
  std::vector<Instance> instances_;
};

}  // namespace engine
