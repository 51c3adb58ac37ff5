// PhysicsWorld: hinge and cone-twist joints.

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::JointKind;
using physics_detail::kNoSlot;
using physics_detail::toBt;

namespace {

// Creates and destroys the constraints that tie a body to another body or to the world. A create
// call checks the bodies and numbers, builds one world frame at the anchor, then has addJoint
// store that frame relative to each body and give Bullet the centre-of-mass version. Because the
// stored frames are in the bodies' own frames, updateJointFrames can derive Bullet's again
// whenever a body's centre of mass moves. No joint slot is taken until the checks have passed, so
// a refused definition leaves the world unchanged.
constexpr float kPi = 3.14159265358979f;

bool finite3(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// A world frame at `anchor` whose x axis is `xAxis` and whose z axis is `zHint` made
/// perpendicular to it (any perpendicular when the hint is parallel).
btTransform frameFrom(glm::vec3 anchor, glm::vec3 xAxis, glm::vec3 zHint) {
  const btVector3 x = toBt(xAxis).normalized();
  // Removes the part of the hint that lies along x. For x = (1,0,0) and a hint of (1,0,1), (0,0,1)
  // is left.
  btVector3 z = toBt(zHint) - x * x.dot(toBt(zHint));
  // Normalizing a near-zero remainder would give a meaningless axis, so a zero or parallel hint
  // takes a perpendicular from btPlaneSpace1 instead.
  if (z.length2() < 1e-8f) {
    btVector3 p, q;
    btPlaneSpace1(x, p, q);
    z = q;
  }
  z.normalize();
  // z cross x, in this order, keeps the basis right-handed: x = (1,0,0) and z = (0,0,1) give y =
  // (0,1,0). The matrix below takes its values row by row, so the axes end up as its columns.
  const btVector3 y = z.cross(x);
  const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  return btTransform(basis, toBt(anchor));
}

// Pool slots of two bodies that resolveBodies has checked; b stays kNoSlot when the joint holds a
// to the world.
struct JointBodies {
  std::uint32_t a = kNoSlot;
  std::uint32_t b = kNoSlot;
};

}  // namespace

namespace {

// Resolves and checks the two bodies of a joint definition; logs and returns false on a problem.
bool resolveBodies(PhysicsWorld::Impl& w, const char* op, BodyId a, BodyId b, JointBodies& out) {
  if (!w.bodies.find(a)) {
    Log::error(std::string("PhysicsWorld::") + op + ": bodyA is " + (a.isNull() ? "null" : "stale"));
    return false;
  }
  // A null bodyB is legal and means the world; only a handle that names a body no longer there is
  // refused.
  if (!b.isNull() && !w.bodies.find(b)) {
    Log::error(std::string("PhysicsWorld::") + op + ": bodyB is stale");
    return false;
  }
  if (a == b) {
    Log::error(std::string("PhysicsWorld::") + op + ": bodyA and bodyB are the same body");
    return false;
  }
  out.a = a.index;
  out.b = b.isNull() ? kNoSlot : b.index;
  return true;
}

// `make(rbA, rbB, frameA, frameB)` builds the Bullet constraint from frames in the two centre-of-mass
// frames; rbB is Bullet's fixed body when the joint holds bodyA to the world.
template <class Make>
JointId addJoint(PhysicsWorld::Impl& w, JointKind kind, const JointBodies& jb, const btTransform& worldFrame,
                 bool collideConnected, Make&& make) {
  const JointId id = w.joints.allocate();
  PhysicsWorld::Impl::JointRecord& rec = w.joints.at(id.index);
  rec.kind = kind;
  rec.order = w.nextOrder++;
  w.sizeScratch();
  rec.bodyA = jb.a;
  rec.bodyB = jb.b;
  const PhysicsWorld::Impl::BodyRecord& a = w.bodies.at(jb.a);
  // With body pose P, centre of mass C and world frame W, this stores P⁻¹W. Bullet's body
  // transform is PC, so the frame it needs is C⁻¹P⁻¹W, and the product of the two gives W back.
  rec.frameA = w.poseOf(a).inverse() * worldFrame;
  btRigidBody* rbB = &btTypedConstraint::getFixedBody();
  btTransform frameBInCom = worldFrame;
  if (jb.b != kNoSlot) {
    const PhysicsWorld::Impl::BodyRecord& b = w.bodies.at(jb.b);
    rec.frameB = w.poseOf(b).inverse() * worldFrame;
    rbB = b.rigid.get();
    frameBInCom = b.comInverse * rec.frameB;
  } else {
    // Bullet's fixed body sits at the identity, so the world frame serves unchanged and needs no
    // centre-of-mass correction.
    rec.frameB = worldFrame;
  }
  // The record owns the constraint; the Bullet world only keeps a raw pointer to it.
  rec.constraint.reset(make(*a.rigid, *rbB, a.comInverse * rec.frameA, frameBInCom));
  // The world's fixed body is shared by every world, so it gets no collision bookkeeping.
  const bool noCollide = !collideConnected && jb.b != kNoSlot;
  // Kept so that startOver can add the constraint again with the same collision setting.
  rec.noCollide = noCollide;
  w.world->addConstraint(rec.constraint.get(), noCollide);
  if (noCollide) {
    // A pair that already touched keeps its manifold otherwise, and Bullet would keep solving it.
    btBroadphasePair* pair = w.broadphase->getOverlappingPairCache()->findPair(
        a.rigid->getBroadphaseHandle(), rbB->getBroadphaseHandle());
    if (pair) w.broadphase->getOverlappingPairCache()->cleanOverlappingPair(*pair, w.dispatcher.get());
  }
  return id;
}

}  // namespace

JointId PhysicsWorld::createHingeJoint(const HingeJointDef& def) {
  Impl& w = *impl_;
  JointBodies jb;
  if (!resolveBodies(w, "createHingeJoint", def.bodyA, def.bodyB, jb)) return {};
  if (!finite3(def.anchor)) {
    Log::error("PhysicsWorld::createHingeJoint: anchor must be finite");
    return {};
  }
  if (!finite3(def.axis) || glm::dot(def.axis, def.axis) < 1e-12f) {
    Log::error("PhysicsWorld::createHingeJoint: axis must be finite and non-zero");
    return {};
  }
  // Written as a negated range test so that a NaN limit, which fails every comparison, is refused
  // too.
  if (def.enableLimit && !(def.lowerAngle >= -kPi && def.lowerAngle <= def.upperAngle && def.upperAngle <= kPi)) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "PhysicsWorld::createHingeJoint: limits lowerAngle %g, upperAngle %g must satisfy "
                  "-pi <= lower <= upper <= pi",
                  static_cast<double>(def.lowerAngle), static_cast<double>(def.upperAngle));
    Log::error(buf);
    return {};
  }
  // Bullet turns a hinge about the frame's z axis.
  btVector3 p, q;
  // btPlaneSpace1 expects a unit vector. Which perpendicular it picks does not matter: both
  // bodies' frames come from the same world frame, so the hinge reads zero in the pose it is
  // created in and the limits count from there.
  btPlaneSpace1(toBt(def.axis).normalized(), p, q);
  const btTransform frame = frameFrom(def.anchor, physics_detail::toGlm(p), def.axis);
  return addJoint(w, JointKind::Hinge, jb, frame, def.collideConnected,
                  [&](btRigidBody& a, btRigidBody& b, const btTransform& fa, const btTransform& fb) {
                    // Bullet's hinge angle is A's turn relative to B about the frame's z axis.
                    auto* hinge = new btHingeConstraint(a, b, fa, fb);
                    if (def.enableLimit) hinge->setLimit(def.lowerAngle, def.upperAngle);
                    return hinge;
                  });
}

JointId PhysicsWorld::createConeTwistJoint(const ConeTwistJointDef& def) {
  Impl& w = *impl_;
  JointBodies jb;
  if (!resolveBodies(w, "createConeTwistJoint", def.bodyA, def.bodyB, jb)) return {};
  if (!finite3(def.anchor)) {
    Log::error("PhysicsWorld::createConeTwistJoint: anchor must be finite");
    return {};
  }
  if (!finite3(def.twistAxis) || glm::dot(def.twistAxis, def.twistAxis) < 1e-12f) {
    Log::error("PhysicsWorld::createConeTwistJoint: twistAxis must be finite and non-zero");
    return {};
  }
  // A zero or parallel planeAxis is accepted, since frameFrom then picks a perpendicular itself.
  if (!finite3(def.planeAxis)) {
    Log::error("PhysicsWorld::createConeTwistJoint: planeAxis must be finite");
    return {};
  }
  const struct {
    const char* name;
    float value;
  } spans[] = {{"swingSpan1", def.swingSpan1}, {"swingSpan2", def.swingSpan2}, {"twistSpan", def.twistSpan}};
  for (const auto& s : spans) {
    // The negated form also catches NaN. A span of 4 is refused, being above pi.
    if (!(s.value >= 0.0f && s.value <= kPi)) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "PhysicsWorld::createConeTwistJoint: %s %g must be in [0, pi]", s.name,
                    static_cast<double>(s.value));
      Log::error(buf);
      return {};
    }
  }
  // Bullet's cone-twist frame: twist about x, swingSpan1 about z, swingSpan2 about y.
  const btTransform frame = frameFrom(def.anchor, def.twistAxis, def.planeAxis);
  return addJoint(w, JointKind::ConeTwist, jb, frame, def.collideConnected,
                  [&](btRigidBody& a, btRigidBody& b, const btTransform& fa, const btTransform& fb) {
                    auto* cone = new btConeTwistConstraint(a, b, fa, fb);
                    cone->setLimit(def.swingSpan1, def.swingSpan2, def.twistSpan);
                    return cone;
                  });
}

bool PhysicsWorld::destroyJoint(JointId id) {
  Impl& w = *impl_;
  if (!w.findJoint(id, "destroyJoint")) return false;
  w.destroyJointAt(id.index);
  return true;
}

bool PhysicsWorld::isValid(JointId id) const { return impl_->joints.find(id) != nullptr; }

std::size_t PhysicsWorld::jointCount() const { return impl_->joints.size(); }

void PhysicsWorld::Impl::destroyJointAt(std::uint32_t jointIndex) {
  JointRecord& rec = joints.at(jointIndex);
  // Bullet holds a raw pointer, so the constraint has to leave the world before its record is
  // released.
  world->removeConstraint(rec.constraint.get());
  // A sleeping body would otherwise stay hanging where the joint had held it.
  bodies.at(rec.bodyA).rigid->activate(true);
  if (rec.bodyB != kNoSlot) bodies.at(rec.bodyB).rigid->activate(true);
  joints.release(jointIndex);
}

// Derives Bullet's frames again for each joint on this body, from the stored body-frame ones.
// rebuildBody calls it after setting a new comInverse; without it the anchors would shift along
// with the centre of mass. It walks the whole joint pool on each call.
void PhysicsWorld::Impl::updateJointFrames(std::uint32_t bodyIndex) {
  joints.forEach([&](std::uint32_t, JointRecord& rec) {
    if (rec.bodyA != bodyIndex && rec.bodyB != bodyIndex) return;
    const btTransform fa = bodies.at(rec.bodyA).comInverse * rec.frameA;
    const btTransform fb = rec.bodyB == kNoSlot ? rec.frameB : bodies.at(rec.bodyB).comInverse * rec.frameB;
    // setFrames is not part of Bullet's common constraint base, so the kind decides the cast.
    if (rec.kind == JointKind::Hinge) {
      static_cast<btHingeConstraint*>(rec.constraint.get())->setFrames(fa, fb);
    } else {
      static_cast<btConeTwistConstraint*>(rec.constraint.get())->setFrames(fa, fb);
    }
  });
}

}  // namespace engine
