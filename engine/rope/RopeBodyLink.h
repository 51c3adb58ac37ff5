#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// What the rope needs of a rigid body to couple with it both ways: the rope reads the body's state
/// at the start of its step and hands back, once per step, the impulses that make the body follow
/// the rope. The physics bridge implements it over its bodies. World space, at the centre of mass.
///
/// The rope steps before the physics step, which is expected to add gravity (when usesGravity())
/// and integrate velocity then position (semi-implicit Euler, as Bullet does).
///
/// The rope solves with inverseMass() and inverseInertiaWorld(), and the impulses it hands back
/// must change the velocities by exactly what those say: a link that reports one mass and applies
/// the impulse to another over- or under-corrects the body every step (it vibrates, or a jerk
/// throws it).
class RopeBodyLink {
 public:
  virtual ~RopeBodyLink() = default;

  virtual glm::vec3 position() const = 0;
  /// m/s.
  virtual glm::vec3 velocity() const = 0;
  /// 1/kg; 0 for static and kinematic bodies, which the rope follows without pushing them.
  virtual float inverseMass() const = 0;
  /// N·s at a world point; called after the rope step, before the physics step.
  virtual void applyImpulse(const glm::vec3& impulse, const glm::vec3& worldPoint) = 0;

  // A body that turns; a point mass needs none of these.
  virtual glm::quat rotation() const { return {1.0f, 0.0f, 0.0f, 0.0f}; }
  /// rad/s.
  virtual glm::vec3 angularVelocity() const { return glm::vec3(0.0f); }
  /// World-space inverse inertia tensor; zero for a body that does not turn.
  virtual glm::mat3 inverseInertiaWorld() const { return glm::mat3(0.0f); }
  /// N·m·s.
  virtual void applyAngularImpulse(const glm::vec3& impulse) {}
  /// Whether the physics step adds gravity to this body.
  virtual bool usesGravity() const { return true; }
};

}  // namespace engine
