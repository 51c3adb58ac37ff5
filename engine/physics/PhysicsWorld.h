#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/ContactEvent.h"
#include "engine/physics/JointDefs.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RayCast.h"
#include "engine/physics/ShapeDef.h"

class btDiscreteDynamicsWorld;

namespace engine {

/// The Bullet world behind the game's 3D physics, with its own handles for bodies, shapes and
/// joints. One thread. step() advances one Bullet step of exactly dt (no internal substeps) and
/// then collects the step's contact and trigger reports, which stay readable until the next step,
/// whatever the caller changes in between (removing a shape while reading is fine: its contacts
/// end with exit reports at the next step).
///
/// Every call taking a handle refuses a stale or null one: it logs a warning and returns false
/// (or a default value) without touching anything.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(const WorldSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  const WorldSettings& settings() const;

  /// Advances by dt seconds (> 0) and replaces the reports. False (and nothing moves) on a bad dt.
  bool step(float dt);
  /// The last step's reports: ordered by (shapeA, shapeB); for one pair, contact reports come
  /// before trigger reports and an exit before an enter.
  std::span<const ContactEvent> events() const;
  /// Steps taken so far.
  std::uint64_t stepCount() const;
  /// Makes what follows independent of the world's past (call it where an attempt starts over).
  /// From the next step on, the world steps as one in which the bodies, shapes and joints alive
  /// at that step had just been created, in their order of creation, with their current poses
  /// and velocities: Bullet's arrays, broadphase and solver start over, contacts are found afresh
  /// (their warm start is lost once) and sleeping bodies wake. A kinematic body stands where it
  /// was last placed before this call; moves after it are motion again. Bodies created or
  /// destroyed between this call and the step are taken in or leave no trace. The reports carry
  /// on: a contact that still touches reports no exit.
  void resetSimulationState();

  // Bodies ------------------------------------------------------------------------------------

  /// Null (with an error naming the bad field) when the definition is invalid.
  BodyId createBody(const BodyDef& def);
  /// Also removes the body's shapes and the joints attached to it.
  bool destroyBody(BodyId body);
  bool isValid(BodyId body) const;
  std::size_t bodyCount() const;

  BodyType bodyType(BodyId body) const;
  /// Keeps the pose and the velocities; a dynamic body gets its mass back.
  bool setBodyType(BodyId body, BodyType type);

  /// The pose of the body's own frame (not of its centre of mass).
  Pose bodyPose(BodyId body) const;
  /// Static and dynamic bodies are placed there at once. A kinematic body is moved there by the
  /// next step, which gives it the velocity of that motion, so contacts feel it being pushed.
  bool setBodyPose(BodyId body, const Pose& pose);

  float mass(BodyId body) const;
  bool setMass(BodyId body, float mass);
  bool gravityEnabled(BodyId body) const;
  bool setGravityEnabled(BodyId body, bool enabled);

  /// Velocity of the centre of mass. Setting velocities is ignored for static and kinematic
  /// bodies, which move by pose only.
  glm::vec3 linearVelocity(BodyId body) const;
  bool setLinearVelocity(BodyId body, glm::vec3 velocity);
  glm::vec3 angularVelocity(BodyId body) const;
  bool setAngularVelocity(BodyId body, glm::vec3 velocity);
  /// Velocity of the body's material point that is at worldPoint now.
  glm::vec3 pointVelocity(BodyId body, glm::vec3 worldPoint) const;
  glm::vec3 centerOfMass(BodyId body) const;
  /// Orientation of the principal axes (the frame Bullet integrates); equals the body's own
  /// rotation unless a compound turned its centre-of-mass frame.
  glm::quat centerOfMassRotation(BodyId body) const;
  /// 1/kg; 0 for static and kinematic bodies.
  float inverseMass(BodyId body) const;
  /// World-space inverse inertia tensor; zero for static and kinematic bodies.
  glm::mat3 inverseInertiaWorld(BodyId body) const;
  /// Instantaneous change of momentum (N s) at the centre of mass; dynamic bodies only.
  bool applyImpulse(BodyId body, glm::vec3 impulse);
  /// The same at a world point, which also turns the body.
  bool applyImpulseAtPoint(BodyId body, glm::vec3 impulse, glm::vec3 worldPoint);
  /// Instantaneous change of angular momentum (N m s); dynamic bodies only.
  bool applyAngularImpulse(BodyId body, glm::vec3 impulse);

  bool setLinearFactor(BodyId body, glm::vec3 factor);
  glm::vec3 linearFactor(BodyId body) const;
  bool setAngularFactor(BodyId body, glm::vec3 factor);
  glm::vec3 angularFactor(BodyId body) const;
  bool setDamping(BodyId body, float linear, float angular);

  bool isAwake(BodyId body) const;
  bool wake(BodyId body);

  std::uint64_t bodyUserData(BodyId body) const;
  bool setBodyUserData(BodyId body, std::uint64_t userData);

  // Shapes ------------------------------------------------------------------------------------

  /// Null (with an error naming the bad value) when the body is stale or the geometry invalid.
  ShapeId createShape(BodyId body, const ShapeDef& def);
  bool destroyShape(ShapeId shape);
  bool isValid(ShapeId shape) const;
  std::size_t shapeCount() const;
  BodyId shapeBody(ShapeId shape) const;

  bool shapeEnabled(ShapeId shape) const;
  /// A disabled shape collides with nothing, is not hit by rays, and its contacts end.
  bool setShapeEnabled(ShapeId shape, bool enabled);
  bool shapeTrigger(ShapeId shape) const;
  bool setShapeTrigger(ShapeId shape, bool trigger);
  ShapeGeometry shapeGeometry(ShapeId shape) const;
  bool setShapeGeometry(ShapeId shape, const ShapeGeometry& geometry);
  /// The shape's placement in its body's frame.
  bool setShapeLocalPose(ShapeId shape, glm::vec3 center, glm::quat rotation);
  Pose shapeWorldPose(ShapeId shape) const;

  std::uint64_t shapeUserData(ShapeId shape) const;
  bool setShapeUserData(ShapeId shape, std::uint64_t userData);

  // Joints ------------------------------------------------------------------------------------

  JointId createHingeJoint(const HingeJointDef& def);
  JointId createConeTwistJoint(const ConeTwistJointDef& def);
  bool destroyJoint(JointId joint);
  bool isValid(JointId joint) const;
  std::size_t jointCount() const;

  // Queries -----------------------------------------------------------------------------------

  /// The nearest enabled shape along the ray within maxDistance. A shape the ray starts inside is
  /// not hit; maxDistance <= 0 or a zero direction hits nothing. Ties go to the smaller ShapeId.
  std::optional<RayHit> rayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                const RayFilter& filter = {}) const;

  /// The Bullet world inside, for benchmarks that measure this bridge against Bullet itself.
  /// Changing it behind the bridge's back is not supported.
  btDiscreteDynamicsWorld& bulletWorld();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
