#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/physics/ContactEvent.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Behaviour;
class Collider;
class GameObject;
class Joint;
class Rigidbody;
struct ContactPoint;

/// The physics of a World: owns the PhysicsWorld behind the Rigidbody, Collider and Joint
/// components. Each fixed step, in this order: transforms and fields changed by code reach the
/// bodies (kinematic bodies move to their transforms, static colliders follow theirs), one
/// physics step, dynamic bodies write their poses back (parents before children), then the
/// step's reports are delivered to behaviours.
///
/// Reports go to the behaviours of the collider's object and, when different, of its rigid
/// body's object, each naming the other side; a handler may destroy objects, disable colliders
/// or change anything while the reports are delivered. A report is not delivered to a side whose
/// collider was destroyed; a trigger exit is not delivered when the other collider was
/// destroyed (there is nothing left to name), a contact exit then names no object.
class PhysicsSystem final : public System {
 public:
  static constexpr int kOrder = 200;

  explicit PhysicsSystem(const WorldSettings& settings = {});
  ~PhysicsSystem() override;

  /// The world's physics system, or null.
  static PhysicsSystem* of(const World& world);

  int order() const override { return kOrder; }
  void fixedStep(World& world, float dt) override;

  /// Pushes what code changed since the last step into the physics world now (the step does it
  /// itself first); for ray casts that must see a collider moved this frame.
  void syncTransforms();
  bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& out) const;

  PhysicsWorld& physics() { return physics_; }
  const PhysicsWorld& physics() const { return physics_; }

  /// The collider a shape's user data names, if it is still alive.
  Collider* colliderOf(std::uint64_t shapeUserData) const;

  /// Fills `out` with `body` and every dynamic body joined to it through joints, directly or
  /// through others (`body` first; it alone when it is not dynamic).
  void jointedBodies(const Rigidbody& body, std::vector<Rigidbody*>& out) const;
  /// Changes whenever what jointedBodies finds may change: a rigid body or joint comes or goes,
  /// a joint is made or dropped in the physics world, a body turns kinematic or dynamic.
  std::uint64_t jointGraphVersion() const { return jointGraphVersion_; }

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class Joint;
  friend class HingeJoint;
  friend class CharacterJoint;

  struct ColliderSlot {
    Collider* collider = nullptr;
    ObjectHandle handle;
    std::uint32_t generation = 1;
    bool used = false;
  };
  struct Target {
    Behaviour* behaviour;
    ObjectHandle handle;
  };

  void addRigidbody(Rigidbody& rb);
  void removeRigidbody(Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void releaseCollider(Collider& c);
  void addJoint(Joint& j);
  void removeJoint(Joint& j);

  /// Finds the rigid body a collider belongs to and (re)creates its shape there if that changed.
  void attachCollider(Collider& c);
  void detachCollider(Collider& c);
  /// Re-attaches the colliders below `object` (a rigid body came or went).
  void reattachBelow(GameObject& object);
  void syncRigidbody(Rigidbody& rb);
  void syncCollider(Collider& c);
  void syncJoint(Joint& j);
  void destroyJoint(Joint& j);
  void writeBack();
  void deliverReports();
  void deliverTo(const ContactEvent& e, Collider& self, Collider* other, bool selfIsA);
  void collectTargets(Collider& self);

  PhysicsWorld physics_;
  std::vector<Rigidbody*> rigidbodies_;
  /// Dynamic-capable bodies by depth in the tree; rebuilt when rigidbodies_ changes.
  std::vector<Rigidbody*> writeOrder_;
  /// Bodies a rope's load is expected to have at most (a character's limbs); more only allocates.
  static constexpr size_t kRopeLoadBodies = 16;
  bool writeOrderDirty_ = false;
  std::uint64_t jointGraphVersion_ = 1;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  std::vector<ColliderSlot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  /// Scratch for one delivery.
  std::vector<Target> targets_;
};

}  // namespace engine
