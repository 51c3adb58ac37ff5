#pragma once

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class World;

/// The nearest collider along a ray.
struct RaycastHit {
  Collider* collider = nullptr;
  /// The collider's object.
  GameObject* gameObject = nullptr;
  /// The collider's rigid body (null for a static collider).
  Rigidbody* rigidbody = nullptr;
  glm::vec3 point{0.0f};
  /// Outward surface normal at the point.
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

/// Scene queries on a world's PhysicsSystem.
class Physics {
 public:
  Physics() = delete;

  /// The nearest enabled collider within maxDistance along direction (any length but zero),
  /// triggers included. A collider the ray starts inside is not hit; maxDistance <= 0 hits
  /// nothing. Sees colliders where the last physics step (or syncTransforms) left them. False,
  /// with `out` untouched, when nothing is hit or the world has no PhysicsSystem.
  static bool raycast(const World& world, glm::vec3 origin, glm::vec3 direction, float maxDistance,
                      RaycastHit& out);
};

}  // namespace engine
