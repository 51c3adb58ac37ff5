#pragma once

#include <glm/vec3.hpp>

/// Linear, quadratic and cubic interpolation of 3D points; `t` is not clamped.
struct BezierCurve {
  static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
  static glm::vec3 QuadraticCurve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t);
  static glm::vec3 CubicCurve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                              float t);
};
