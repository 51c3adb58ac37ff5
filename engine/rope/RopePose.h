#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// A rigid placement (no scale): where a static rope target or the rope's simulation space is.
struct RopePose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  glm::vec3 transformPoint(const glm::vec3& local) const { return position + rotation * local; }
  glm::vec3 inverseTransformPoint(const glm::vec3& world) const {
    return glm::conjugate(rotation) * (world - position);
  }

  /// Position linearly, rotation along the shorter arc. Returns `b` itself at t >= 1 and `a` itself
  /// when both are equal, so a pose that stands still is reproduced bit for bit.
  static RopePose interpolate(const RopePose& a, const RopePose& b, float t) {
    if (t >= 1.0f) return b;
    if (a == b) return a;
    return {a.position + (b.position - a.position) * t, glm::normalize(glm::slerp(a.rotation, b.rotation, t))};
  }

  bool operator==(const RopePose& other) const {
    return position == other.position && rotation == other.rotation;
  }
};

}  // namespace engine
