// PhysicsWorld: bodies (creation, type, pose, mass, velocities, factors).

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::kBodyObject;
using physics_detail::toBt;
using physics_detail::toGlm;

namespace {

bool finite3(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A length near zero has no usable direction, and normalizing it would blow up. The bound is on
// the squared length, so rotations shorter than about 1e-6 are refused.
bool finiteQuat(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
         glm::dot(q, q) > 1e-12f;
}

// The pattern must hold exactly one conversion for a double, such as %g. Text beyond 199
// characters is cut off.
std::string fmt(const char* pattern, double v) {
  char buf[200];
  std::snprintf(buf, sizeof buf, pattern, v);
  return buf;
}

/// Empty when the definition is usable; otherwise names the bad field.
std::string validateBodyDef(const BodyDef& d) {
  // An enum can hold a value outside its named ones after a cast, so the type is checked too.
  if (d.type != BodyType::Static && d.type != BodyType::Kinematic && d.type != BodyType::Dynamic) {
    return "type is not Static, Kinematic or Dynamic";
  }
  if (!finite3(d.pose.position)) return "pose.position must be finite";
  if (!finiteQuat(d.pose.rotation)) return "pose.rotation must be a finite, non-zero quaternion";
  // A static or kinematic body may have mass 0, but setBodyType then refuses to make it dynamic
  // until setMass gives it one.
  if (!std::isfinite(d.mass) || (d.type == BodyType::Dynamic && d.mass <= 0.0f) || d.mass < 0.0f) {
    return fmt("mass %g must be > 0 for a dynamic body (and never negative)", d.mass);
  }
  if (!finite3(d.linearVelocity)) return "linearVelocity must be finite";
  if (!finite3(d.angularVelocity)) return "angularVelocity must be finite";
  if (!finite3(d.linearFactor)) return "linearFactor must be finite";
  if (!finite3(d.angularFactor)) return "angularFactor must be finite";
  // Written as a negated range test so that NaN, which fails every comparison, is refused as well.
  if (!(d.linearDamping >= 0.0f && d.linearDamping <= 1.0f)) return fmt("linearDamping %g must be in [0, 1]", d.linearDamping);
  if (!(d.angularDamping >= 0.0f && d.angularDamping <= 1.0f)) {
    return fmt("angularDamping %g must be in [0, 1]", d.angularDamping);
  }
  if (!(d.friction >= 0.0f) || !std::isfinite(d.friction)) return fmt("friction %g must be >= 0", d.friction);
  if (!(d.restitution >= 0.0f && d.restitution <= 1.0f)) return fmt("restitution %g must be in [0, 1]", d.restitution);
  return {};
}

Pose normalized(Pose p) {
  p.rotation = glm::normalize(p.rotation);
  return p;
}

}  // namespace

// Validation comes before the allocation, so a bad definition leaves no half-made record behind
// and gives a null id.
BodyId PhysicsWorld::createBody(const BodyDef& def) {
  if (std::string error = validateBodyDef(def); !error.empty()) {
    Log::error("PhysicsWorld::createBody: " + error);
    return {};
  }
  Impl& w = *impl_;
  const BodyId id = w.bodies.allocate();
  Impl::BodyRecord& b = w.bodies.at(id.index);
  b.type = def.type;
  b.order = w.nextOrder++;
  w.sizeScratch();
  // The record keeps the mass for all types, so a body that starts static can turn dynamic later
  // with the mass it was given.
  b.mass = def.mass;
  b.gravity = def.gravity;
  b.allowSleep = def.allowSleep;
  b.userData = def.userData;

  // Starts as a massless body with an empty shape; rebuildBody below brings it in line with the
  // record. With no motion state, Bullet takes the start transform from this info.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, w.emptyShape.get(), btVector3(0, 0, 0));
  info.m_friction = def.friction;
  info.m_restitution = def.restitution;
  info.m_linearDamping = def.linearDamping;
  info.m_angularDamping = def.angularDamping;
  info.m_linearSleepingThreshold = w.settings.sleepLinearSpeed;
  info.m_angularSleepingThreshold = w.settings.sleepAngularSpeed;
  info.m_startWorldTransform = toBt(normalized(def.pose));
  b.rigid = std::make_unique<btRigidBody>(info);
  // Leads from a Bullet object back to its record; the second index marks the object as a body.
  b.rigid->setUserIndex(static_cast<int>(id.index));
  b.rigid->setUserIndex2(kBodyObject);
  b.rigid->setLinearFactor(toBt(def.linearFactor));
  b.rigid->setAngularFactor(toBt(def.angularFactor));
  // Velocities given for a static body pass validation but are ignored.
  if (def.type != BodyType::Static) {
    b.rigid->setLinearVelocity(toBt(def.linearVelocity));
    b.rigid->setAngularVelocity(toBt(def.angularVelocity));
  }
  w.rebuildBody(id.index);
  return id;
}

// Takes down everything that hangs on the body before the body itself. The ids of its joints and
// shapes become stale along with its own.
bool PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  Impl::BodyRecord* b = w.findBody(id, "destroyBody");
  if (!b) return false;
  // Collected first and destroyed afterwards, so the joint table does not change while it is being
  // walked.
  std::vector<std::uint32_t> attached;
  w.joints.forEach([&](std::uint32_t j, const Impl::JointRecord& rec) {
    if (rec.bodyA == id.index || rec.bodyB == id.index) attached.push_back(j);
  });
  // Bullet constraints refer to their two bodies, so they must go while both still exist.
  for (std::uint32_t j : attached) w.destroyJointAt(j);
  // Has to run while the body is still in the world. Otherwise something asleep on top of it could
  // go on hanging in the air.
  w.wakeAroundBody(*b);
  w.removeTriggerObjects(*b);
  w.world->removeRigidBody(b->rigid.get());
  for (std::uint32_t s : b->shapes) w.shapes.release(s);
  // Comes after the last use of b, which points into the record being released.
  w.bodies.release(id.index);
  w.movingTriggersDirty = true;
  return true;
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->bodies.find(id) != nullptr; }

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

// An unknown id reads as Static; use isValid to tell the two apart.
BodyType PhysicsWorld::bodyType(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "bodyType");
  return b ? b->type : BodyType::Static;
}

bool PhysicsWorld::setBodyType(BodyId id, BodyType type) {
  Impl& w = *impl_;
  Impl::BodyRecord* b = w.findBody(id, "setBodyType");
  if (!b) return false;
  if (type != BodyType::Static && type != BodyType::Kinematic && type != BodyType::Dynamic) {
    Log::error("PhysicsWorld::setBodyType: type is not Static, Kinematic or Dynamic");
    return false;
  }
  // An unchanged type counts as success and skips the rebuild.
  if (b->type == type) return true;
  if (type == BodyType::Dynamic && !(b->mass > 0.0f)) {
    Log::error(fmt("PhysicsWorld::setBodyType: a dynamic body needs a mass > 0 (it has %g)", b->mass));
    return false;
  }
  b->type = type;
  w.rebuildBody(id.index);
  w.movingTriggersDirty = true;
  return true;
}

Pose PhysicsWorld::bodyPose(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "bodyPose");
  return b ? physics_detail::toPose(impl_->poseOf(*b)) : Pose{};
}

// Places the body at once, without sweeping through the space between. Velocities are not set
// here: a dynamic body keeps its own, and a kinematic one gets its velocity from the move at the
// next step.
bool PhysicsWorld::setBodyPose(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  Impl::BodyRecord* b = w.findBody(id, "setBodyPose");
  if (!b) return false;
  if (!finite3(pose.position) || !finiteQuat(pose.rotation)) {
    Log::error("PhysicsWorld::setBodyPose: the pose must be finite with a non-zero rotation");
    return false;
  }
  btRigidBody* rb = b->rigid.get();
  // Bullet's transform is that of the centre of mass, while callers give the body's own frame. An
  // unrotated pose at (0, 2, 0) with a centre of mass 0.5 above it puts Bullet's transform at (0,
  // 2.5, 0).
  const btTransform t = toBt(normalized(pose)) * b->com;
  // Runs here for the neighbours at the old place and again after the move for those at the new
  // one.
  if (b->type != BodyType::Kinematic) w.wakeAroundBody(*b);
  rb->setWorldTransform(t);
  switch (b->type) {
    case BodyType::Static:
      rb->setInterpolationWorldTransform(t);
      // Refreshes the bounds now, so that queries made before the next step find the body at its
      // new place.
      w.world->updateSingleAabb(rb);
      break;
    case BodyType::Kinematic:
      // The interpolation transform still holds the pose of the last step: Bullet derives the
      // body's velocity from the difference when it steps.
      break;
    case BodyType::Dynamic:
      // Matching the two transforms keeps the jump from being read as motion between steps.
      rb->setInterpolationWorldTransform(t);
      rb->updateInertiaTensor();  // the world-space inertia follows the new orientation now
      rb->activate(true);
      w.world->updateSingleAabb(rb);
      break;
  }
  w.syncTriggerObjects(*b, b->type == BodyType::Static);
  if (b->type != BodyType::Kinematic) w.wakeAroundBody(*b);
  return true;
}

float PhysicsWorld::mass(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "mass");
  return b ? b->mass : 0.0f;
}

// For a static or kinematic body the mass is only stored, to be used once it turns dynamic. Zero
// is refused here for any type, although createBody accepts it for bodies that are not dynamic.
bool PhysicsWorld::setMass(BodyId id, float mass) {
  Impl& w = *impl_;
  Impl::BodyRecord* b = w.findBody(id, "setMass");
  if (!b) return false;
  if (!std::isfinite(mass) || mass <= 0.0f) {
    Log::error(fmt("PhysicsWorld::setMass: mass %g must be a finite number > 0", mass));
    return false;
  }
  b->mass = mass;
  if (b->type == BodyType::Dynamic) w.rebuildBody(id.index);
  return true;
}

bool PhysicsWorld::gravityEnabled(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "gravityEnabled");
  return b && b->gravity;
}

// Two settings must agree: the flag keeps Bullet from giving the body the world's gravity later,
// and setGravity changes what acts on it now.
bool PhysicsWorld::setGravityEnabled(BodyId id, bool enabled) {
  Impl& w = *impl_;
  Impl::BodyRecord* b = w.findBody(id, "setGravityEnabled");
  if (!b) return false;
  b->gravity = enabled;
  btRigidBody* rb = b->rigid.get();
  if (enabled) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(w.world->getGravity());
  } else {
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
  // A sleeping body is not integrated, so without this one at rest would not react to the change.
  rb->activate(true);
  return true;
}

glm::vec3 PhysicsWorld::linearVelocity(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "linearVelocity");
  return b ? toGlm(b->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

// False means an unknown id or a velocity that is not finite. For a static or kinematic body the
// call succeeds without changing anything, as in setAngularVelocity and the impulse methods.
bool PhysicsWorld::setLinearVelocity(BodyId id, glm::vec3 velocity) {
  Impl::BodyRecord* b = impl_->findBody(id, "setLinearVelocity");
  if (!b) return false;
  if (!finite3(velocity)) {
    Log::error("PhysicsWorld::setLinearVelocity: the velocity must be finite");
    return false;
  }
  if (b->type != BodyType::Dynamic) return true;  // static and kinematic bodies move by pose only
  b->rigid->setLinearVelocity(toBt(velocity));
  // Bullet does not move sleeping bodies, so the new velocity would have no effect until something
  // else woke this one.
  b->rigid->activate(true);
  return true;
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "angularVelocity");
  return b ? toGlm(b->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

bool PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 velocity) {
  Impl::BodyRecord* b = impl_->findBody(id, "setAngularVelocity");
  if (!b) return false;
  if (!finite3(velocity)) {
    Log::error("PhysicsWorld::setAngularVelocity: the velocity must be finite");
    return false;
  }
  if (b->type != BodyType::Dynamic) return true;
  b->rigid->setAngularVelocity(toBt(velocity));
  b->rigid->activate(true);
  return true;
}

// Adds the spin's share, angular velocity x offset, to the linear velocity. With velocity (1, 0,
// 0), spin (0, 0, 2) and a point 1 above the centre of mass, the result is (-1, 0, 0).
glm::vec3 PhysicsWorld::pointVelocity(BodyId id, glm::vec3 worldPoint) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "pointVelocity");
  if (!b) return glm::vec3(0.0f);
  const btRigidBody* rb = b->rigid.get();
  // Bullet expects the offset from the centre of mass along world axes, not a point in the body's
  // rotated frame.
  return toGlm(rb->getVelocityInLocalPoint(toBt(worldPoint) - rb->getCenterOfMassPosition()));
}

// Bullet's own origin for the body; it differs from bodyPose().position when the centre of mass is
// off the body's frame.
glm::vec3 PhysicsWorld::centerOfMass(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "centerOfMass");
  return b ? toGlm(b->rigid->getCenterOfMassPosition()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::centerOfMassRotation(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "centerOfMassRotation");
  return b ? toGlm(b->rigid->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Static and kinematic bodies give 0, as if infinitely heavy, and so does an unknown id.
// jointedBodies relies on this to pick out dynamic bodies.
float PhysicsWorld::inverseMass(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "inverseMass");
  return b && b->type == BodyType::Dynamic ? b->rigid->getInvMass() : 0.0f;
}

// Belongs to the current orientation, so it changes as the body turns. The zero matrix for bodies
// that are not dynamic means no angular impulse can turn them.
glm::mat3 PhysicsWorld::inverseInertiaWorld(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "inverseInertiaWorld");
  if (!b || b->type != BodyType::Dynamic) return glm::mat3(0.0f);
  const btMatrix3x3& m = b->rigid->getInvInertiaTensorWorld();
  glm::mat3 out;
  for (int r = 0; r < 3; ++r) {
    // Bullet indexes by row first: its m[0][2] goes to out[2][0].
    for (int c = 0; c < 3; ++c) out[c][r] = m[r][c];  // glm is column-major
  }
  return out;
}

// Changes the spin at once by the inverse world inertia times the impulse, scaled per axis by the
// angular factor.
bool PhysicsWorld::applyAngularImpulse(BodyId id, glm::vec3 impulse) {
  Impl::BodyRecord* b = impl_->findBody(id, "applyAngularImpulse");
  if (!b) return false;
  if (!finite3(impulse)) {
    Log::error("PhysicsWorld::applyAngularImpulse: the impulse must be finite");
    return false;
  }
  if (b->type != BodyType::Dynamic) return true;
  b->rigid->applyTorqueImpulse(toBt(impulse));
  b->rigid->activate(true);
  return true;
}

// Acts at the centre of mass and so adds no spin. With a linear factor of 1, an impulse of 6 on a
// mass of 2 changes the speed by 3 m/s.
bool PhysicsWorld::applyImpulse(BodyId id, glm::vec3 impulse) {
  Impl::BodyRecord* b = impl_->findBody(id, "applyImpulse");
  if (!b) return false;
  if (!finite3(impulse)) {
    Log::error("PhysicsWorld::applyImpulse: the impulse must be finite");
    return false;
  }
  if (b->type != BodyType::Dynamic) return true;
  b->rigid->applyCentralImpulse(toBt(impulse));
  b->rigid->activate(true);
  return true;
}

bool PhysicsWorld::applyImpulseAtPoint(BodyId id, glm::vec3 impulse, glm::vec3 worldPoint) {
  Impl::BodyRecord* b = impl_->findBody(id, "applyImpulseAtPoint");
  if (!b) return false;
  if (!finite3(impulse) || !finite3(worldPoint)) {
    Log::error("PhysicsWorld::applyImpulseAtPoint: the impulse and the point must be finite");
    return false;
  }
  if (b->type != BodyType::Dynamic) return true;
  btRigidBody* rb = b->rigid.get();
  // The offset from the centre of mass sets the spin added. An impulse (0, 0, 4) applied at offset
  // (1, 0, 0) also gives the angular impulse (0, -4, 0) when the linear factor is 1.
  rb->applyImpulse(toBt(impulse), toBt(worldPoint) - rb->getCenterOfMassPosition());
  rb->activate(true);
  return true;
}

// Scales, per world axis, how far forces and impulses change the velocity: (1, 0, 1) shuts out
// changes along y. Velocity the body already has along a locked axis stays, and a sleeping body is
// not woken.
bool PhysicsWorld::setLinearFactor(BodyId id, glm::vec3 factor) {
  Impl::BodyRecord* b = impl_->findBody(id, "setLinearFactor");
  if (!b) return false;
  if (!finite3(factor)) {
    Log::error("PhysicsWorld::setLinearFactor: the factor must be finite");
    return false;
  }
  b->rigid->setLinearFactor(toBt(factor));
  return true;
}

// An unknown id gives zero, which looks the same as a body locked on all axes.
glm::vec3 PhysicsWorld::linearFactor(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "linearFactor");
  return b ? toGlm(b->rigid->getLinearFactor()) : glm::vec3(0.0f);
}

bool PhysicsWorld::setAngularFactor(BodyId id, glm::vec3 factor) {
  Impl::BodyRecord* b = impl_->findBody(id, "setAngularFactor");
  if (!b) return false;
  if (!finite3(factor)) {
    Log::error("PhysicsWorld::setAngularFactor: the factor must be finite");
    return false;
  }
  b->rigid->setAngularFactor(toBt(factor));
  return true;
}

glm::vec3 PhysicsWorld::angularFactor(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "angularFactor");
  return b ? toGlm(b->rigid->getAngularFactor()) : glm::vec3(0.0f);
}

// Both values are checked before either is set, so one bad value leaves the old pair in place.
// Damping is the share of velocity lost per second: 0.05 leaves about 95% after one second.
bool PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
  Impl::BodyRecord* b = impl_->findBody(id, "setDamping");
  if (!b) return false;
  if (!(linear >= 0.0f && linear <= 1.0f) || !(angular >= 0.0f && angular <= 1.0f)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "PhysicsWorld::setDamping: linear %g and angular %g must be in [0, 1]",
                  static_cast<double>(linear), static_cast<double>(angular));
    Log::error(buf);
    return false;
  }
  b->rigid->setDamping(linear, angular);
  return true;
}

// A static body counts as not awake whatever state Bullet holds for it.
bool PhysicsWorld::isAwake(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "isAwake");
  return b && b->type != BodyType::Static && b->rigid->isActive();
}

// Only dynamic bodies are woken; for the others the call succeeds and does nothing.
bool PhysicsWorld::wake(BodyId id) {
  Impl::BodyRecord* b = impl_->findBody(id, "wake");
  if (!b) return false;
  if (b->type == BodyType::Dynamic) b->rigid->activate(true);
  return true;
}

std::uint64_t PhysicsWorld::bodyUserData(BodyId id) const {
  const Impl::BodyRecord* b = impl_->findBody(id, "bodyUserData");
  return b ? b->userData : 0;
}

// Contact events carry a copy of this value, so events already made keep the old one.
bool PhysicsWorld::setBodyUserData(BodyId id, std::uint64_t userData) {
  Impl::BodyRecord* b = impl_->findBody(id, "setBodyUserData");
  if (!b) return false;
  b->userData = userData;
  return true;
}

}  // namespace engine
