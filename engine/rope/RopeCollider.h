#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

enum class RopeColliderShape : uint8_t { Sphere, Box, Capsule };

/// A solid that a rope's free particles are kept out of, in world space, given anew every step.
struct RopeCollider {
  RopeColliderShape shape = RopeColliderShape::Sphere;
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// Box: half the size along each local axis.
  glm::vec3 halfExtents{0.5f};
  /// Sphere and capsule.
  float radius = 0.5f;
  /// Capsule: from the centre to either end sphere's centre, along the local y axis.
  float halfHeight = 0.5f;
  /// 0 slides freely; 1 stops a particle that presses as hard as it slides.
  float friction = 0.0f;
  /// Matched against RopeSettings::collisionMask.
  uint32_t layers = 1;

  static RopeCollider sphere(const glm::vec3& center, float radius);
  static RopeCollider box(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfExtents);
  static RopeCollider capsule(const glm::vec3& center, const glm::quat& rotation, float radius, float halfHeight);
};

}  // namespace engine
