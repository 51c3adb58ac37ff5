#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsIds.h"

namespace engine {

/// What a ray cast may hit.
struct RayFilter {
  bool hitTriggers = true;
  /// Shapes of this body are skipped (none: nothing skipped).
  BodyId ignoreBody;
};

/// The nearest shape along a ray.
struct RayHit {
  ShapeId shape;
  BodyId body;
  glm::vec3 point{0.0f};
  /// Outward surface normal at the hit point.
  glm::vec3 normal{0.0f};
  /// From the ray's origin, in metres.
  float distance = 0.0f;
  std::uint64_t shapeUserData = 0;
  std::uint64_t bodyUserData = 0;
};

}  // namespace engine
