#pragma once

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// m: a place farther out than this is in no level; a body or target there is garbage that only
/// looks finite (squaring its distances would overflow).
inline constexpr float kRopeFarthest = 1.0e5f;
/// m/s and rad/s: likewise for speeds.
inline constexpr float kRopeFastest = 1.0e4f;

inline bool ropeFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool ropeFinite(const glm::quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

/// A finite place within reach and a rotation that can be normalised.
inline bool ropeUsablePlace(const glm::vec3& position, const glm::quat& rotation) {
  return ropeFinite(position) && glm::length(position) <= kRopeFarthest && ropeFinite(rotation) &&
         glm::dot(rotation, rotation) > 0.5f;
}

}  // namespace engine
