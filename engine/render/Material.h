#pragma once

#include <glm/vec4.hpp>

namespace engine {

/// Surface look of a mesh. Colours are sRGB as a designer picks them; alpha below 1 draws the
/// mesh see-through, after the opaque ones.
struct Material {
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  /// Adds this much of the colour on top of the lighting (glow of a switch, a finish zone).
  float emissive = 0.0f;
  /// Skips lighting: the surface shows exactly `color`.
  bool unlit = false;
};

}  // namespace engine
