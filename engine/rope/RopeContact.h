#pragma once

#include <glm/vec3.hpp>

#include "engine/rope/RopeCollider.h"

namespace engine {

/// A collider with what the per-particle test needs computed once per step.
struct RopePreparedCollider {
  RopeCollider source;
  glm::quat inverseRotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// Capsule segment ends.
  glm::vec3 segmentA{0.0f};
  glm::vec3 segmentB{0.0f};
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
};

RopePreparedCollider prepareRopeCollider(const RopeCollider& collider);

/// Signed distance from the collider's surface to `point` (negative inside) and the outward normal
/// of the nearest surface point.
void ropeSurfaceDistance(const RopePreparedCollider& collider, const glm::vec3& point, float& distance,
                         glm::vec3& normal);

}  // namespace engine
