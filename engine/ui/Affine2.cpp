#include "engine/ui/Affine2.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace engine {

bool Affine2::inverse(Affine2& out) const {
  const float det = glm::determinant(linear);
  if (!(std::abs(det) > 1e-12f)) return false;
  out.linear = glm::inverse(linear);
  out.offset = -(out.linear * offset);
  return true;
}

float Affine2::screenRotation() const {
  // Screen y points down, so a turn that looks counter-clockwise has a negative y.
  return std::atan2(-linear[0].y, linear[0].x);
}

glm::vec2 Affine2::axisScale() const { return {glm::length(linear[0]), glm::length(linear[1])}; }

}  // namespace engine
