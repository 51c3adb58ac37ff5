#pragma once

// Internal to engine/physics: the state behind PhysicsWorld. Bullet headers stay out of the
// public header so that users of the world do not compile them.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/CollisionFilter.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/SlotPool.h"

namespace engine::physics_detail {

inline constexpr std::uint32_t kNoSlot = 0xffffffffu;

/// btCollisionObject::getUserIndex2 tells what getUserIndex indexes.
inline constexpr int kBodyObject = 0;     // a body's rigid body: index of the body slot
inline constexpr int kTriggerObject = 1;  // a trigger shape's own object: index of the shape slot

struct BodyRecord {
  std::unique_ptr<btRigidBody> rigid;
  /// Only while the body has two or more enabled solid shapes; one shape is used directly.
  std::unique_ptr<btCompoundShape> compound;
  /// The centre-of-mass frame (Bullet's body frame) in the body's own frame, and its inverse.
  btTransform com = btTransform::getIdentity();
  btTransform comInverse = btTransform::getIdentity();
  BodyType type = BodyType::Dynamic;
  /// Order of creation in this world; a reset of the simulation state puts bodies back by it.
  std::uint64_t order = 0;
  float mass = 1.0f;
  bool gravity = true;
  bool allowSleep = true;
  std::uint64_t userData = 0;
  /// Shape slots in creation order.
  std::vector<std::uint32_t> shapes;
  /// Collision child index -> shape slot, for the enabled solid shapes.
  std::vector<std::uint32_t> solidChildren;
};

/// A freed body record as new, but for the room of its lists, which the slot's next body reuses.
inline void recycle(BodyRecord& b) {
  std::vector<std::uint32_t> shapes = std::move(b.shapes);
  std::vector<std::uint32_t> solidChildren = std::move(b.solidChildren);
  b = BodyRecord{};
  shapes.clear();
  solidChildren.clear();
  b.shapes = std::move(shapes);
  b.solidChildren = std::move(solidChildren);
}

struct ShapeRecord {
  std::uint32_t body = kNoSlot;
  ShapeDef def;
  /// The shape in its body's frame, and in the body's centre-of-mass frame.
  btTransform local = btTransform::getIdentity();
  btTransform inCom = btTransform::getIdentity();
  std::unique_ptr<btConvexInternalShape> shape;
  /// A trigger shape collides through an object of its own that never responds to contacts, so
  /// that the body's solid shapes keep pushing while the trigger only reports.
  std::unique_ptr<btCollisionObject> triggerObject;
  /// Bumped whenever the shape is disabled: a pair recorded under an older epoch has ended.
  std::uint32_t epoch = 0;
};

/// Broadphase filter of a body's rigid body: a body without enabled solid shapes pairs with nothing.
inline Filter solidFilter(const BodyRecord& b) {
  return b.solidChildren.empty() ? Filter{0, 0} : filterFor(b.type, false);
}

enum class JointKind : std::uint8_t { Hinge, ConeTwist };

struct JointRecord {
  JointKind kind = JointKind::Hinge;
  std::unique_ptr<btTypedConstraint> constraint;
  /// Order of creation in this world (see BodyRecord::order).
  std::uint64_t order = 0;
  /// The two bodies do not collide while the joint holds them.
  bool noCollide = false;
  std::uint32_t bodyA = kNoSlot;
  std::uint32_t bodyB = kNoSlot;  // kNoSlot: held by the world
  /// Joint frames in the bodies' own frames (B's in world space when held by the world), kept so
  /// that the Bullet frames can be rebuilt when a body's centre of mass moves.
  btTransform frameA = btTransform::getIdentity();
  btTransform frameB = btTransform::getIdentity();
};

}  // namespace engine::physics_detail

namespace engine {

struct PhysicsWorld::Impl {
  explicit Impl(const WorldSettings& s);
  ~Impl();

  using BodyRecord = physics_detail::BodyRecord;
  using ShapeRecord = physics_detail::ShapeRecord;
  using JointRecord = physics_detail::JointRecord;

  WorldSettings settings;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  /// Collision shape of a body without enabled solid shapes (it then collides with nothing).
  std::unique_ptr<btEmptyShape> emptyShape;

  physics_detail::SlotPool<BodyRecord, BodyTag> bodies;
  physics_detail::SlotPool<ShapeRecord, ShapeTag> shapes;
  physics_detail::SlotPool<JointRecord, JointTag> joints;

  /// Trigger shapes on non-static bodies, which follow their body after each step.
  std::vector<std::uint32_t> movingTriggers;
  bool movingTriggersDirty = true;

  physics_detail::ContactTracker contacts;
  /// Each body's motion at the start of the step (by body slot), for the reports' impact speeds.
  struct Motion {
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};
    btVector3 centerOfMass{0, 0, 0};
  };
  std::vector<Motion> startMotion;
  std::uint64_t steps = 0;
  /// Next creation order of a body or joint.
  std::uint64_t nextOrder = 0;
  /// Set by resetSimulationState; the next step starts over first.
  bool resetPending = false;
  /// Scratch of startOver: body and joint slots in creation order.
  std::vector<std::uint32_t> orderScratch;
  /// Room for the pair stacks of the two broadphase trees. A tree frees its own stack whenever
  /// it is emptied (every start-over), and the first bounds update after would allocate it again.
  std::vector<btDbvt::sStkNN> treeStacks[2];

  /// Sizes the per-step and start-over scratch for every body and joint slot (on creation, so
  /// that a step does not grow them).
  void sizeScratch();
  /// Points the broadphase trees' pair stacks at treeStacks (after each reset of the broadphase).
  void keepTreeStacks();

  /// Grows Bullet's working arrays once at start (see the definition).
  void prewarm();
  /// Takes every object out of Bullet and puts it back in creation order, with a fresh
  /// broadphase, no contacts and a solver as new (see resetSimulationState).
  void startOver();

  /// The record of a live handle; otherwise logs "PhysicsWorld::<op>: ..." and returns null.
  BodyRecord* findBody(BodyId id, const char* op);
  const BodyRecord* findBody(BodyId id, const char* op) const;
  ShapeRecord* findShape(ShapeId id, const char* op);
  const ShapeRecord* findShape(ShapeId id, const char* op) const;
  JointRecord* findJoint(JointId id, const char* op);

  /// Re-creates a body's Bullet side after any change of its shapes, type or mass: collision
  /// shape (direct or compound), centre of mass, mass properties, flags, filters, trigger objects
  /// and the frames of its joints. Keeps the pose and the velocities.
  void rebuildBody(std::uint32_t bodyIndex);
  /// Resizes a box's Bullet shape where it stands; false when the body must be rebuilt instead.
  bool resizeInPlace(ShapeRecord& rec, BodyRecord& b, const ShapeGeometry& geometry);
  void removeTriggerObjects(BodyRecord& b);
  void syncTriggerObjects(const BodyRecord& b, bool updateAabbs);
  void updateJointFrames(std::uint32_t bodyIndex);
  void destroyJointAt(std::uint32_t jointIndex);
  /// When sleeping is allowed: wakes the dynamic bodies whose bounds touch this box.
  void wakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
  void wakeAroundBody(const BodyRecord& b);
  void refreshMovingTriggers();
  /// Keeps each body's motion as it is before the step (see startMotion).
  void recordStartMotion();
  /// Moves the trigger objects of dynamic bodies to where the step left their bodies.
  void followMovingTriggers();
  /// Turns the step's manifolds into the tracker's pairs and reports.
  void collectContacts();

  /// Body pose (its own frame) from the Bullet transform of its centre of mass.
  btTransform poseOf(const BodyRecord& b) const { return b.rigid->getWorldTransform() * b.comInverse; }
  /// Velocity of a body's material point at `point`, from its motion at the start of the step.
  btVector3 startVelocityAt(std::uint32_t bodyIndex, const btVector3& point) const;
  /// The shape slot that a manifold point names on one of its objects (kNoSlot if none).
  std::uint32_t shapeAt(const btCollisionObject* object, int childIndex) const;
};

}  // namespace engine
