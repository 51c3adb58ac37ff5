// PhysicsWorld: the step, and the reports collected after it.

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::kBodyObject;
using physics_detail::kNoSlot;
using physics_detail::kTriggerObject;
using physics_detail::toGlm;

bool PhysicsWorld::step(float dt) {
  if (!std::isfinite(dt) || dt <= 0.0f) {
    Log::error("PhysicsWorld::step: dt " + std::to_string(dt) + " must be a finite number > 0");
    return false;
  }
  Impl& w = *impl_;
  if (w.resetPending) w.startOver();
  if (w.movingTriggersDirty) w.refreshMovingTriggers();
  w.recordStartMotion();
  // One Bullet step of exactly dt: the fixed step belongs to the frame loop, not to Bullet.
  w.world->stepSimulation(dt, 0, dt);
  w.followMovingTriggers();
  w.collectContacts();
  ++w.steps;
  return true;
}

void PhysicsWorld::Impl::recordStartMotion() {
  startMotion.resize(bodies.capacity());
  bodies.forEach([&](std::uint32_t index, const BodyRecord& b) {
    startMotion[index] = {b.rigid->getLinearVelocity(), b.rigid->getAngularVelocity(),
                          b.rigid->getCenterOfMassPosition()};
  });
}

void PhysicsWorld::Impl::followMovingTriggers() {
  for (std::uint32_t s : movingTriggers) {
    const ShapeRecord& rec = shapes.at(s);
    const BodyRecord& b = bodies.at(rec.body);
    if (b.type == BodyType::Dynamic) rec.triggerObject->setWorldTransform(b.rigid->getWorldTransform() * rec.inCom);
  }
}

void PhysicsWorld::Impl::collectContacts() {
  contacts.begin();
  const float offset = settings.contactOffset;
  const int manifoldCount = dispatcher->getNumManifolds();
  for (int i = 0; i < manifoldCount; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int pointCount = m->getNumContacts();
    if (pointCount == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool trigger = o0->getUserIndex2() == kTriggerObject || o1->getUserIndex2() == kTriggerObject;
    physics_detail::TrackedPair pending;
    bool hasPending = false;
    for (int p = 0; p < pointCount; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      const float d = pt.getDistance();
      // Triggers report real overlap only. Solid pairs count from contactOffset on, and as soon as
      // the solver pushed on the point: a fast body is stopped in the step before it touches.
      if (trigger ? !(d < 0.0f) : !(d <= offset || pt.getAppliedImpulse() > 0.0f)) continue;
      const std::uint32_t s0 = shapeAt(o0, pt.m_index0);
      const std::uint32_t s1 = shapeAt(o1, pt.m_index1);
      if (s0 == kNoSlot || s1 == kNoSlot || s0 == s1) continue;
      const ShapeId id0 = shapes.handle(s0);
      const ShapeId id1 = shapes.handle(s1);
      const bool swap = id1 < id0;
      const ShapeId a = swap ? id1 : id0;
      const ShapeId b = swap ? id0 : id1;
      if (hasPending && pending.a == a && pending.b == b) {
        if (d >= pending.separation) continue;
      } else {
        if (hasPending) contacts.add(pending);
        hasPending = true;
        const ShapeRecord& ra = shapes.at(a.index);
        const ShapeRecord& rb = shapes.at(b.index);
        pending.a = a;
        pending.b = b;
        pending.trigger = trigger;
        pending.bodyA = bodies.handle(ra.body);
        pending.bodyB = bodies.handle(rb.body);
        pending.shapeUserDataA = ra.def.userData;
        pending.shapeUserDataB = rb.def.userData;
        pending.bodyUserDataA = bodies.at(ra.body).userData;
        pending.bodyUserDataB = bodies.at(rb.body).userData;
        pending.epochA = ra.epoch;
        pending.epochB = rb.epoch;
      }
      // Bullet's normal points from body 1 towards body 0.
      const btVector3 n = swap ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
      const btVector3 point = (pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f;
      pending.normal = toGlm(n);
      pending.point = toGlm(point);
      pending.separation = d;
      pending.relativeVelocity = toGlm(startVelocityAt(pending.bodyB.index, point) - startVelocityAt(pending.bodyA.index, point));
    }
    if (hasPending) contacts.add(pending);
    // Nothing pushes a trigger pair apart, so Bullet would keep refreshing the points of the
    // first overlap long after they stopped meaning anything; the next step starts afresh. A
    // pair of two sleeping objects is not looked at again, so it keeps its points.
    if (trigger && (o0->isActive() || o1->isActive())) m->clearManifold();
  }
  contacts.finish();
}

std::uint32_t PhysicsWorld::Impl::shapeAt(const btCollisionObject* object, int childIndex) const {
  const auto slot = static_cast<std::uint32_t>(object->getUserIndex());
  if (object->getUserIndex2() == kTriggerObject) return slot;
  if (object->getUserIndex2() != kBodyObject || !bodies.alive(slot)) return kNoSlot;
  const BodyRecord& b = bodies.at(slot);
  if (b.solidChildren.size() == 1) return b.solidChildren[0];
  if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < b.solidChildren.size()) {
    return b.solidChildren[static_cast<std::size_t>(childIndex)];
  }
  return kNoSlot;
}

btVector3 PhysicsWorld::Impl::startVelocityAt(std::uint32_t bodyIndex, const btVector3& point) const {
  const Motion& m = startMotion[bodyIndex];
  return m.linear + m.angular.cross(point - m.centerOfMass);
}

void PhysicsWorld::Impl::refreshMovingTriggers() {
  movingTriggers.clear();
  shapes.forEach([&](std::uint32_t index, const ShapeRecord& s) {
    if (s.triggerObject && bodies.at(s.body).type != BodyType::Static) movingTriggers.push_back(index);
  });
  movingTriggersDirty = false;
}

}  // namespace engine
