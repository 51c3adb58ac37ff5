#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// One corner of a thick line's strip. `across` runs from -1 on one edge to +1 on the other,
/// so the shader can round the strip into a tube.
struct LineVertex {
  glm::vec3 position;
  float across;
  uint32_t color;  ///< RGBA8, R in the lowest byte
};

/// Packs a colour into RGBA8 (R in the lowest byte), clamping to [0, 1].
uint32_t packColor(glm::vec4 color);

/// Appends the triangles of a camera-facing strip through `points` to `vertices`/`indices`.
/// Corners are mitred (the miter never grows past twice the half width) and repeated points
/// are skipped. `eye` is the camera position.
void appendLineStrip(std::span<const glm::vec3> points, float width, uint32_t color, bool closed,
                     glm::vec3 eye, std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace engine
