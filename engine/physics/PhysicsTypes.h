#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// Static bodies never move by themselves (code may still place them); kinematic bodies follow
/// the pose code gives them and push dynamic bodies; dynamic bodies are simulated.
enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

/// A rigid placement in world space (metres, unit quaternion).
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Settings of one physics world.
struct WorldSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  /// Sequential-impulse iterations per step.
  int solverIterations = 10;
  /// Off by default: scenes are small and a sleeping body would not notice a collider that code
  /// moves into it. When on, moving or changing a static or kinematic collider wakes the dynamic
  /// bodies around it.
  bool allowSleep = false;
  /// A body below both speeds for two seconds falls asleep (when sleeping is allowed).
  float sleepLinearSpeed = 0.05f;
  float sleepAngularSpeed = 0.05f;
  /// Solid shapes closer than this (metres) count as touching for the contact reports, and so do
  /// shapes the solver had to push apart in the step; triggers report only real overlap.
  float contactOffset = 0.01f;
};

/// Creation settings of a body. Velocities and factors are in world space.
struct BodyDef {
  BodyType type = BodyType::Dynamic;
  Pose pose;
  /// Kilograms; used while the body is dynamic and must then be > 0.
  float mass = 1.0f;
  bool gravity = true;
  glm::vec3 linearVelocity{0.0f};
  /// Radians per second.
  glm::vec3 angularVelocity{0.0f};
  /// Per world axis: 1 lets the body move (or turn) along that axis, 0 freezes it.
  glm::vec3 linearFactor{1.0f};
  glm::vec3 angularFactor{1.0f};
  /// Fraction of velocity lost per second, each in [0, 1].
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  /// Contact friction and bounciness; a pair combines them by multiplication.
  float friction = 0.5f;
  float restitution = 0.0f;
  /// Only matters when the world allows sleeping.
  bool allowSleep = true;
  /// Free for the owner (typically the component that created the body); copied into reports.
  std::uint64_t userData = 0;
};

}  // namespace engine
