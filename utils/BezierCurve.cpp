/*
 * Evaluates curves by de Casteljau's scheme: each degree blends two curves of the degree below at
 * the same t, down to straight-line blends between two points.
 */
#include "utils/BezierCurve.h"

glm::vec3 BezierCurve::Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

glm::vec3 BezierCurve::QuadraticCurve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
  return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

glm::vec3 BezierCurve::CubicCurve(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                                  float t) {
  return Lerp(QuadraticCurve(a, b, c, t), QuadraticCurve(b, c, d, t), t);
}
