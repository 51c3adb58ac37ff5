/*
 * Ties a game object to its body in the physics world and offers that body to ropes as a
 * RopeBodyLink. Calls go through system_ to the PhysicsWorld with the handle body_, and a null
 * body_ is a normal state: velocities then wait in the pending fields, poses come from the
 * transform, and forces and impulses are dropped. With ropeLoadMass above 0, inverseMass() and
 * applyImpulse() both work on the list from load(), so the mass a rope solves with matches the way
 * its pull is shared out.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

void Rigidbody::onEnable() {
  system_ = PhysicsSystem::of(world());
  if (!system_) {
    Log::error("Rigidbody on '" + gameObject().name() + "': the world has no PhysicsSystem");
    return;
  }
  system_->addRigidbody(*this);
}

void Rigidbody::onDisable() {
  if (system_) system_->removeRigidbody(*this);
}

// Compares with appliedKinematic_, the state the body has, and not with the field, which may have
// been written directly. The version is raised because the set of dynamic bodies joined together
// may have changed, so cached loads must be found again.
void Rigidbody::setIsKinematic(bool kinematic) {
  isKinematic = kinematic;
  if (!system_ || body_.isNull() || appliedKinematic_ == kinematic) return;
  system_->physics().setBodyType(body_, kinematic ? BodyType::Kinematic : BodyType::Dynamic);
  appliedKinematic_ = kinematic;
  ++system_->jointGraphVersion_;
}

glm::vec3 Rigidbody::velocity() const {
  return body_.isNull() ? pendingVelocity_ : system_->physics().linearVelocity(body_);
}

void Rigidbody::setVelocity(glm::vec3 v) {
  if (body_.isNull()) {
    pendingVelocity_ = v;
    return;
  }
  system_->physics().setLinearVelocity(body_, v);
}

glm::vec3 Rigidbody::angularVelocity() const {
  return body_.isNull() ? pendingAngularVelocity_ : system_->physics().angularVelocity(body_);
}

void Rigidbody::setAngularVelocity(glm::vec3 w) {
  if (body_.isNull()) {
    pendingAngularVelocity_ = w;
    return;
  }
  system_->physics().setAngularVelocity(body_, w);
}

namespace {

// The impulse that does over one fixed step what `force` asks for.
glm::vec3 impulseFor(glm::vec3 force, ForceMode mode, float mass, float dt) {
  // With 2 kg, a step of 0.02 s and a vector of length 10, the impulse is 0.2 for Force, 0.4 for
  // Acceleration, 10 for Impulse and 20 for VelocityChange.
  switch (mode) {
    case ForceMode::Force: return force * dt;
    case ForceMode::Acceleration: return force * mass * dt;
    case ForceMode::Impulse: return force;
    case ForceMode::VelocityChange: return force * mass;
  }
  return glm::vec3(0.0f);
}

}  // namespace

void Rigidbody::addForce(glm::vec3 force, ForceMode mode) {
  if (body_.isNull() || appliedKinematic_) return;
  PhysicsWorld& w = system_->physics();
  w.applyImpulse(body_, impulseFor(force, mode, w.mass(body_), world().time().fixedDeltaTime));
}

void Rigidbody::addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
  if (body_.isNull() || appliedKinematic_) return;
  PhysicsWorld& w = system_->physics();
  w.applyImpulseAtPoint(body_, impulseFor(force, mode, w.mass(body_), world().time().fixedDeltaTime), worldPoint);
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  return body_.isNull() ? transform().position() : system_->physics().centerOfMass(body_);
}

bool Rigidbody::isSleeping() const { return !body_.isNull() && !system_->physics().isAwake(body_); }

void Rigidbody::wakeUp() {
  if (!body_.isNull()) system_->physics().wake(body_);
}

// Needs a non-null system_, so callers check body_ first. The returned reference is to the cache
// itself, whose contents change at the next refresh.
const std::vector<Rigidbody*>& Rigidbody::load() const {
  // The walk over the joints is the same every step until a joint or body changes.
  if (loadVersion_ != system_->jointGraphVersion()) {
    system_->jointedBodies(*this, load_);
    loadVersion_ = system_->jointGraphVersion();
  }
  return load_;
}

float Rigidbody::inverseMass() const {
  if (body_.isNull()) return 0.0f;
  const float own = system_->physics().inverseMass(body_);
  // A body with no inverse mass of its own stays immovable for the rope, whatever is joined to it.
  // The negated tests also send NaN down this path.
  if (!(ropeLoadMass > 0.0f) || !(own > 0.0f)) return own;
  float total = 0.0f;
  for (const Rigidbody* rb : load()) total += system_->physics().mass(rb->body_);
  return total > 0.0f ? 1.0f / total : own;
}

void Rigidbody::applyImpulse(const glm::vec3& impulse, const glm::vec3& worldPoint) {
  if (body_.isNull()) return;
  PhysicsWorld& w = system_->physics();
  if (!(ropeLoadMass > 0.0f)) {
    w.applyImpulseAtPoint(body_, impulse, worldPoint);
    return;
  }
  // Shared out by mass: every body of the load gets the same change of velocity, the one the rope
  // solved for with the load's mass; the turning part stays with this body.
  const std::vector<Rigidbody*>& load = this->load();
  float total = 0.0f;
  for (const Rigidbody* rb : load) total += w.mass(rb->body_);
  if (!(total > 0.0f)) return;
  const glm::vec3 centre = w.centerOfMass(body_);
  // The shares below act at centres of mass and turn nothing, so the moment of the pull about this
  // body's centre is applied separately.
  w.applyAngularImpulse(body_, glm::cross(worldPoint - centre, impulse));
  // For masses 10, 5 and 5 and an impulse of 20, the shares are 10, 5 and 5: a change of 1 m/s
  // each, equal to 20 times the 1/20 from inverseMass().
  for (const Rigidbody* rb : load) w.applyImpulse(rb->body_, impulse * (w.mass(rb->body_) / total));
}

glm::quat Rigidbody::rotation() const {
  return body_.isNull() ? transform().rotation() : system_->physics().centerOfMassRotation(body_);
}

glm::mat3 Rigidbody::inverseInertiaWorld() const {
  return body_.isNull() ? glm::mat3(0.0f) : system_->physics().inverseInertiaWorld(body_);
}

void Rigidbody::applyAngularImpulse(const glm::vec3& impulse) {
  if (!body_.isNull()) system_->physics().applyAngularImpulse(body_, impulse);
}

}  // namespace engine
