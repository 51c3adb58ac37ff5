// PhysicsWorld: starting the simulation over, so that an attempt does not depend on the world's
// past.
//
// Bullet's results depend on the order in which it meets objects and pairs: the collision object
// and constraint arrays (a removal moves the last entry into the hole), the broadphase trees and
// proxy ids (pairs are named and found in their order), the pair cache, the manifolds and their
// warm-start impulses. All of these follow the history of additions, removals and motion, so the
// same bodies in the same places step differently after a different past. Starting over empties
// all of it and rebuilds it from the live objects in their order of creation.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/CollisionFilter.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace {

/// Calls `f(record)` for every record of `pool` in the order the records were made (their
/// `order`), using `scratch` for the sort.
template <class Pool, class F>
void inCreationOrder(Pool& pool, std::vector<std::uint32_t>& scratch, F&& f) {
  scratch.clear();
  pool.forEach([&](std::uint32_t index, const auto&) { scratch.push_back(index); });
  std::sort(scratch.begin(), scratch.end(),
            [&](std::uint32_t a, std::uint32_t b) { return pool.at(a).order < pool.at(b).order; });
  for (std::uint32_t index : scratch) f(pool.at(index));
}

}  // namespace

void PhysicsWorld::resetSimulationState() {
  Impl& w = *impl_;
  // A kinematic body moves by the difference between its pose and the last step's; from here on
  // it stands where it is, as a body created here would.
  w.bodies.forEach([](std::uint32_t, Impl::BodyRecord& b) {
    if (b.type != BodyType::Kinematic) return;
    btRigidBody* rb = b.rigid.get();
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  });
  // The rest waits for the step: bodies destroyed before it must not leave holes behind.
  w.resetPending = true;
}

void PhysicsWorld::Impl::startOver() {
  resetPending = false;
  joints.forEach([&](std::uint32_t, JointRecord& j) { world->removeConstraint(j.constraint.get()); });
  bodies.forEach([&](std::uint32_t, BodyRecord& b) {
    removeTriggerObjects(b);
    world->removeRigidBody(b.rigid.get());
  });
  // With no proxy left, every pair and its manifold are gone; the trees, ids and stages of the
  // broadphase start from zero and the solver forgets its seed.
  if (dispatcher->getNumManifolds() != 0) {
    Log::error("PhysicsWorld::resetSimulationState: " + std::to_string(dispatcher->getNumManifolds()) +
               " contact manifolds outlived their objects");
  }
  broadphase->resetPool(dispatcher.get());
  solver->reset();
  keepTreeStacks();

  inCreationOrder(bodies, orderScratch, [&](BodyRecord& b) {
    btRigidBody* rb = b.rigid.get();
    if (b.type == BodyType::Dynamic) {
      // What a body created here would have: no motion of an earlier step left to interpolate,
      // awake with a fresh sleep timer.
      rb->setInterpolationWorldTransform(rb->getWorldTransform());
      rb->setInterpolationLinearVelocity(rb->getLinearVelocity());
      rb->setInterpolationAngularVelocity(rb->getAngularVelocity());
      if (rb->getActivationState() != DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
      rb->setDeactivationTime(0.0f);
    }
    const physics_detail::Filter filter = physics_detail::solidFilter(b);
    world->addRigidBody(rb, filter.group, filter.mask);
    for (std::uint32_t s : b.shapes) {
      btCollisionObject* trigger = shapes.at(s).triggerObject.get();
      if (!trigger) continue;
      const physics_detail::Filter tf = physics_detail::filterFor(b.type, true);
      world->addCollisionObject(trigger, tf.group, tf.mask);
    }
  });
  inCreationOrder(joints, orderScratch, [&](JointRecord& j) { world->addConstraint(j.constraint.get(), j.noCollide); });
}

}  // namespace engine
