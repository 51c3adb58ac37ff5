// Joint components, and how the PhysicsSystem keeps their joints in the physics world.

#include <algorithm>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Without a PhysicsSystem, system_ stays null, and onDisable then has nothing to undo.
void Joint::onEnable() {
  system_ = PhysicsSystem::of(world());
  if (!system_) {
    Log::error(typeName() + " on '" + gameObject().name() + "': the world has no PhysicsSystem");
    return;
  }
  system_->addJoint(*this);
}

void Joint::onDisable() {
  if (system_) system_->removeJoint(*this);
}

// Anchor and axis go to world space through the transform as it is now, so moving the object later
// does not move the joint's frame. Limits turn from degrees to radians: 90 becomes about 1.571.
JointId HingeJoint::create(PhysicsSystem& system, BodyId own, BodyId connected) {
  HingeJointDef def;
  def.bodyA = own;
  def.bodyB = connected;
  def.anchor = transform().transformPoint(anchor);
  def.axis = transform().transformDirection(axis);
  def.enableLimit = useLimits;
  def.lowerAngle = glm::radians(limits.min);
  def.upperAngle = glm::radians(limits.max);
  def.collideConnected = enableCollision;
  return system.physics().createHingeJoint(def);
}

JointId CharacterJoint::create(PhysicsSystem& system, BodyId own, BodyId connected) {
  ConeTwistJointDef def;
  def.bodyA = own;
  def.bodyB = connected;
  def.anchor = transform().transformPoint(anchor);
  def.twistAxis = transform().transformDirection(axis);
  def.planeAxis = transform().transformDirection(swingAxis);
  def.swingSpan1 = glm::radians(swing1Limit);
  def.swingSpan2 = glm::radians(swing2Limit);
  // The joint takes one half-angle for both twist directions, so the larger magnitude wins: limits
  // of -20 and 70 give 70 degrees each way.
  def.twistSpan = glm::radians(std::max(std::abs(lowTwistLimit), std::abs(highTwistLimit)));
  def.collideConnected = enableCollision;
  return system.physics().createConeTwistJoint(def);
}

// Raising the version before the sync makes syncJoint look at the new joint instead of returning
// early.
void PhysicsSystem::addJoint(Joint& j) {
  joints_.push_back(&j);
  ++jointGraphVersion_;
  syncJoint(j);
}

void PhysicsSystem::removeJoint(Joint& j) {
  destroyJoint(j);
  std::erase(joints_, &j);
  ++jointGraphVersion_;
}

// Can be called repeatedly. The version rises only if the joint held something, so a joint still
// waiting for a body does not make the others check themselves again at each sync. The validity
// test covers a joint that already went with its body, as destroyBody removes attached joints.
// Clearing createFailed_ permits a new attempt.
void PhysicsSystem::destroyJoint(Joint& j) {
  if (!j.joint_.isNull() || !j.ownBody_.isNull()) ++jointGraphVersion_;
  if (physics_.isValid(j.joint_)) physics_.destroyJoint(j.joint_);
  j.joint_ = {};
  j.ownBody_ = {};
  j.connectedBody_ = {};
  j.createFailed_ = false;
}

void PhysicsSystem::syncJoint(Joint& j) {
  const Rigidbody* connected = j.connectedBody.get();
  // No body or joint came, went or changed kind since the last check, and connectedBody is the
  // same: the joint is as that check left it.
  if (j.checkedGraph_ == jointGraphVersion_ && j.checkedConnected_ == connected) return;
  const Rigidbody* own = j.gameObject().getComponent<Rigidbody>();
  const BodyId ownBody = own ? own->body() : BodyId{};
  const BodyId connectedBody = connected ? connected->body() : BodyId{};
  // Waits for both bodies; an empty connectedBody is the world.
  if (ownBody.isNull() || (connected && connectedBody.isNull())) {
    destroyJoint(j);
  } else if (j.ownBody_ != ownBody || j.connectedBody_ != connectedBody ||
             (!j.createFailed_ && !physics_.isValid(j.joint_))) {
    // The old joint goes first, or the bodies would stay tied by it while its id is overwritten.
    destroyJoint(j);
    j.joint_ = j.create(*this, ownBody, connectedBody);
    ++jointGraphVersion_;
    j.ownBody_ = ownBody;
    j.connectedBody_ = connectedBody;
    // With the flag set and both body ids unchanged, the branch above is skipped, so a refused
    // joint is not tried at each sync.
    j.createFailed_ = j.joint_.isNull();
  }
  // Stored after the increments above, so this joint's own change does not trigger another check
  // of it. From version 7, a replacement raises it to 8 and then 9, and 9 is what is stored.
  j.checkedGraph_ = jointGraphVersion_;
  j.checkedConnected_ = connected;
}

// Collects the dynamic bodies linked to this one through joints, directly or through others. The
// body itself comes first even when it is not dynamic, but then it is the only entry. Static and
// kinematic bodies are left out and end the walk, since their inverse mass is 0.
void PhysicsSystem::jointedBodies(const Rigidbody& body, std::vector<Rigidbody*>& out) const {
  out.clear();
  auto dynamicBody = [this](const Rigidbody* rb) {
    return rb != nullptr && !rb->body_.isNull() && physics_.inverseMass(rb->body_) > 0.0f;
  };
  // A null id (the world's side of a joint) finds nothing or a rigid body without a physics body;
  // dynamicBody turns down both.
  auto owner = [this](BodyId id) -> Rigidbody* {
    for (Rigidbody* rb : rigidbodies_) {
      if (rb->body_ == id) return rb;
    }
    return nullptr;
  };
  out.push_back(const_cast<Rigidbody*>(&body));
  if (!dynamicBody(&body)) return;
  // The list is also the queue, and entries added here are visited later. Indexing is needed
  // because push_back may move the storage. For a chain A-B-C started at A, it grows to A, B and
  // then C; the search for duplicates stops loops.
  for (size_t i = 0; i < out.size(); ++i) {
    const BodyId at = out[i]->body_;
    for (const Joint* j : joints_) {
      if (!physics_.isValid(j->joint_)) continue;
      BodyId other;
      if (j->ownBody_ == at) {
        other = j->connectedBody_;
      } else if (j->connectedBody_ == at) {
        other = j->ownBody_;
      } else {
        continue;
      }
      Rigidbody* rb = owner(other);
      if (dynamicBody(rb) && std::find(out.begin(), out.end(), rb) == out.end()) out.push_back(rb);
    }
  }
}

}  // namespace engine
