#pragma once

#include <cstdint>

namespace engine {

/// What one rendered frame cost.
struct FrameStats {
  uint32_t drawCalls = 0;
  uint32_t triangles = 0;
  uint32_t meshes = 0;
  uint32_t lineStrips = 0;
  uint32_t particles = 0;
  uint32_t overlayItems = 0;
  /// Texts rasterized during this frame (0 when every text was already cached).
  uint32_t textRasterizations = 0;
};

}  // namespace engine
