#pragma once

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/rope/RopeBodyLink.h"

namespace engine {

class PhysicsSystem;

/// How addForce's vector is read.
enum class ForceMode : std::uint8_t {
  /// Newtons, applied over the next fixed step.
  Force,
  /// m/s^2 over the next fixed step, whatever the mass.
  Acceleration,
  /// N s, at once.
  Impulse,
  /// m/s, at once, whatever the mass.
  VelocityChange,
};

/// Axes a rigid body may not move along or turn about (world axes), combinable with |.
enum RigidbodyConstraints : std::uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 0,
  kFreezePositionY = 1u << 1,
  kFreezePositionZ = 1u << 2,
  kFreezeRotationX = 1u << 3,
  kFreezeRotationY = 1u << 4,
  kFreezeRotationZ = 1u << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

/// Puts its object under physics. A dynamic body is simulated and writes its pose back to the
/// transform after each step; a kinematic body follows its transform (moved by code or tweens)
/// and pushes dynamic bodies. Its colliders are the enabled ones on its object and on children
/// that have no rigid body of their own.
///
/// The public fields may be set before the object wakes (templates) or at any time; a change
/// takes effect at the next physics step. It is also the rope's link to the body (RopeBodyLink:
/// position() and velocity() are those of the centre of mass; inverseMass() and applyImpulse()
/// are those of the rope's load, see ropeLoadMass).
class Rigidbody final : public Component, public RopeBodyLink {
 public:
  /// kg, > 0.
  float mass = 1.0f;
  /// Linear and angular drag (1/s): a body with drag d loses speed as if by dv/dt = -d v.
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  /// Above 0: a rope holding this body pulls it together with every dynamic body joined to it
  /// through joints, as one load. The rope then solves with the load's mass (the sum of the
  /// bodies' masses, whatever the value here) and each body of the load gets its share of the
  /// pull, so all of them change speed alike and the joints have nothing to catch up: a ragdoll
  /// hangs still from a bone. 0: the rope pulls this body alone, with its own mass.
  float ropeLoadMass = 0.0f;
  /// RigidbodyConstraints flags.
  std::uint32_t constraints = kFreezeNone;

  /// Switches between kinematic and dynamic now, keeping pose, contacts and joints.
  void setIsKinematic(bool kinematic);

  glm::vec3 velocity() const override;
  void setVelocity(glm::vec3 v);
  /// rad/s.
  glm::vec3 angularVelocity() const override;
  void setAngularVelocity(glm::vec3 w);
  /// At the centre of mass. Ignored while kinematic.
  void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  /// The same at a world point, which also turns the body.
  void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
  glm::vec3 worldCenterOfMass() const;
  bool isSleeping() const;
  void wakeUp();

  /// The body in the physics world (null while the component is not active and enabled).
  BodyId body() const { return body_; }

  // RopeBodyLink.
  glm::vec3 position() const override { return worldCenterOfMass(); }
  float inverseMass() const override;
  void applyImpulse(const glm::vec3& impulse, const glm::vec3& worldPoint) override;
  glm::quat rotation() const override;
  glm::mat3 inverseInertiaWorld() const override;
  void applyAngularImpulse(const glm::vec3& impulse) override;
  bool usesGravity() const override { return useGravity; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;

  PhysicsSystem* system_ = nullptr;
  BodyId body_;
  /// Transform version last pushed to (or written back from) the body.
  std::uint64_t seenVersion_ = 0;
  /// Field values the body has; a difference is applied at the next step.
  float appliedMass_ = 0.0f;
  float appliedDrag_ = -1.0f;
  float appliedAngularDrag_ = -1.0f;
  bool appliedGravity_ = true;
  bool appliedKinematic_ = false;
  std::uint32_t appliedConstraints_ = kFreezeNone;
  /// Velocities set before the body exists.
  glm::vec3 pendingVelocity_{0.0f};
  glm::vec3 pendingAngularVelocity_{0.0f};
  /// Depth in the scene tree: dynamic parents write their poses back before their children.
  int depth_ = 0;
  /// The bodies a rope's pull is shared with, as found at loadVersion_ of the joint graph (0:
  /// not yet).
  mutable std::vector<Rigidbody*> load_;
  mutable std::uint64_t loadVersion_ = 0;
  /// load_, found again when the joint graph changed since.
  const std::vector<Rigidbody*>& load() const;
};

}  // namespace engine
