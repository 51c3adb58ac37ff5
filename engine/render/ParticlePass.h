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

/// Draws all particles of a frame as instanced billboards, in one draw call.
class ParticlePass {
 public:
  ParticlePass() = default;
  ParticlePass(const ParticlePass&) = delete;
  ParticlePass& operator=(const ParticlePass&) = delete;

  /// Builds the shader and buffers; false (logged) when the shader fails.
  /// Builds the program (from `cache` when it holds it; null: from source).
  bool init(const ShaderCache* cache = nullptr);
  /// Depth-tested against the scene but not writing depth, so particles blend over each other.
  void draw(const DrawList& list, const FrameContext& frame, FrameStats& stats);

 private:
  struct Instance {
    float positionSize[4];
    uint32_t color;
    float rotationShape[2];
  };

  BillboardProgram program_;  // built at the first particle
  QuadBatch quads_;
  std::vector<Instance> instances_;
};

}  // namespace engine
