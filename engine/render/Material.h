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
  /// Width in world units of an ink line around the mesh's silhouette (0: none). Meant for smooth
  /// shapes (spheres, capsules): the line follows the vertex normals.
  float outline = 0.0f;
  /// Whether an opaque mesh casts a soft shadow on the backdrop (see Environment::dropShadow).
  bool castsShadow = true;
  glm::vec4 outlineColor{0.12f, 0.10f, 0.17f, 1.0f};
};

}  // namespace engine
