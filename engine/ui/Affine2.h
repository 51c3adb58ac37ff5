#pragma once

#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>

namespace engine {

/// A 2D affine map, p -> linear * p + offset: how a rect transform's layout space lands on the
/// screen (scale, z rotation and the flip from y up to y down included).
struct Affine2 {
  glm::mat2 linear{1.0f};
  glm::vec2 offset{0.0f};

  glm::vec2 point(glm::vec2 p) const { return linear * p + offset; }
  glm::vec2 vector(glm::vec2 v) const { return linear * v; }
  /// `this` after `inner`: (a * b).point(p) == a.point(b.point(p)).
  Affine2 operator*(const Affine2& inner) const { return {linear * inner.linear, linear * inner.offset + offset}; }
  /// The map back; false when this one collapses the plane (a scale of zero), so no point maps back.
  bool inverse(Affine2& out) const;
  /// Screen rotation of the local x axis, radians counter-clockwise as seen on a y-down screen.
  float screenRotation() const;
  /// Lengths of the images of the local unit axes.
  glm::vec2 axisScale() const;
};

}  // namespace engine
