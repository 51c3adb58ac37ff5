// PhysicsWorld: shapes, and the rebuild of a body's Bullet side after a change.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/CollisionFilter.h"
#include "engine/physics/detail/ShapeGeometryOps.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::kTriggerObject;
using physics_detail::toBt;

namespace {

// Manages collision shapes and keeps each body's Bullet objects in line with them. Most changes
// edit the shape record and then call rebuildBody, which takes the body out of the world, works
// out its collision shape, centre of mass and inertia from the enabled solid shapes, and adds it
// back in the same pose. Enabled trigger shapes stay out of that compound and get collision
// objects of their own, placed relative to the body. Bullet holds raw pointers to shapes and
// objects owned by the records, so these must be detached before they are replaced or freed.
bool validLocalPose(glm::vec3 c, glm::quat q) {
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
         std::isfinite(q.z) && std::isfinite(q.w) && glm::dot(q, q) > 1e-12f;
}

// Inertia of a body without solid shapes: a solid ball of radius 0.5 m.
btVector3 defaultInertia(float mass) {
  // Two fifths of mass times radius squared, with 0.25 as the squared radius: a mass of 10 gives 1
  // on each axis.
  const float i = 0.4f * mass * 0.25f;
  return btVector3(i, i, i);
}

}  // namespace

// Only takes the objects out of the world; the records still own them, so rebuildBody and
// startOver can add them again.
void PhysicsWorld::Impl::removeTriggerObjects(BodyRecord& b) {
  for (std::uint32_t s : b.shapes) {
    ShapeRecord& rec = shapes.at(s);
    if (rec.triggerObject) world->removeCollisionObject(rec.triggerObject.get());
  }
}

// Trigger objects are separate from the rigid body, so Bullet does not carry them along; this
// places them from the body's current transform. Without updateAabbs their broadphase boxes stay
// as they were.
void PhysicsWorld::Impl::syncTriggerObjects(const BodyRecord& b, bool updateAabbs) {
  for (std::uint32_t s : b.shapes) {
    const ShapeRecord& rec = shapes.at(s);
    if (!rec.triggerObject) continue;
    const btTransform t = b.rigid->getWorldTransform() * rec.inCom;
    rec.triggerObject->setWorldTransform(t);
    rec.triggerObject->setInterpolationWorldTransform(t);
    if (updateAabbs) world->updateSingleAabb(rec.triggerObject.get());
  }
}

// Brings the Bullet side of a body in line with its records. The body leaves the world first and
// returns last, because Bullet reads the shape, flags and gravity setting when a body is added.
// The pose the game sees and the velocity of a moving body survive the change.
void PhysicsWorld::Impl::rebuildBody(std::uint32_t bodyIndex) {
  BodyRecord& b = bodies.at(bodyIndex);
  btRigidBody* rb = b.rigid.get();
  wakeAroundBody(b);

  // Bullet's transform is pose * com, so the old comInverse recovers the pose. It must be read
  // before com is replaced below.
  const btTransform pose = rb->getWorldTransform() * b.comInverse;
  const btTransform lastStepPose = rb->getInterpolationWorldTransform() * b.comInverse;
  const btVector3 linear = rb->getLinearVelocity();
  const btVector3 angular = rb->getAngularVelocity();
  // setShapeGeometry has already removed the body by the time it calls here.
  if (rb->isInWorld()) world->removeRigidBody(rb);
  removeTriggerObjects(b);

  b.solidChildren.clear();
  for (std::uint32_t s : b.shapes) {
    const ShapeRecord& rec = shapes.at(s);
    if (rec.def.enabled && !rec.def.trigger) b.solidChildren.push_back(s);
  }

  // Bullet's body frame is the centre of mass on the principal axes; the body's own frame (the
  // one the game sees) sits at `com` inverse from it.
  const bool dynamic = b.type == BodyType::Dynamic;
  btTransform com = btTransform::getIdentity();
  btVector3 inertia = defaultInertia(b.mass);
  // A body without solid shapes still needs some collision shape to be added to the world; its
  // centre of mass then stays at its own origin.
  btCollisionShape* collision = emptyShape.get();
  std::unique_ptr<btCompoundShape> compound;
  const std::size_t n = b.solidChildren.size();
  if (n == 1) {
    ShapeRecord& rec = shapes.at(b.solidChildren[0]);
    // A lone shape is used without a compound by moving Bullet's body frame onto it, so its offset
    // goes into com.
    com = rec.local;
    collision = rec.shape.get();
    rec.shape->calculateLocalInertia(b.mass, inertia);
  } else if (n > 1) {
    // A dynamic tree over the children pays off only for larger compounds.
    compound = std::make_unique<btCompoundShape>(n > 8, static_cast<int>(n));
    std::vector<btScalar> masses(n);
    float totalVolume = 0.0f;
    for (std::uint32_t s : b.solidChildren) totalVolume += physics_detail::shapeVolume(shapes.at(s).def.geometry);
    for (std::size_t i = 0; i < n; ++i) {
      const ShapeRecord& rec = shapes.at(b.solidChildren[i]);
      compound->addChildShape(rec.local, rec.shape.get());
      // Mass is shared out by volume, as if the density were uniform: volumes 1 and 3 in a body of
      // mass 8 get 2 and 6.
      masses[i] = b.mass * physics_detail::shapeVolume(rec.def.geometry) / totalVolume;
    }
    // Needs the children at their local poses; only afterwards are they moved into the principal
    // frame it returns.
    compound->calculatePrincipalAxisTransform(masses.data(), com, inertia);
    const btTransform toCom = com.inverse();
    for (std::size_t i = 0; i < n; ++i) {
      // The false puts off the bounds update, which is then done once after the loop rather than
      // for each child.
      compound->updateChildTransform(static_cast<int>(i), toCom * shapes.at(b.solidChildren[i]).local, false);
    }
    compound->recalculateLocalAabb();
    collision = compound.get();
  }
  b.com = com;
  b.comInverse = com.inverse();
  // Covers trigger and disabled shapes too, since shapeWorldPose and the trigger objects rely on
  // inCom.
  for (std::uint32_t s : b.shapes) {
    ShapeRecord& rec = shapes.at(s);
    rec.inCom = b.comInverse * rec.local;
  }
  rb->setCollisionShape(collision);
  b.compound = std::move(compound);  // the old compound is no longer referenced by the body

  // setMassProps toggles the static flag by mass, so the type flags are set after it.
  rb->setMassProps(dynamic ? b.mass : 0.0f, dynamic ? inertia : btVector3(0, 0, 0));
  int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.type == BodyType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (b.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb->setCollisionFlags(flags);
  if (b.gravity) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The flag only stops the world from assigning its gravity when the body is added; a value set
    // earlier would keep acting unless cleared here.
    rb->setGravity(btVector3(0, 0, 0));
  }

  const btTransform t = pose * com;
  rb->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the difference between these two transforms,
  // so the last step's pose is kept, expressed with the new com. Other bodies start with no
  // difference.
  rb->setInterpolationWorldTransform(b.type == BodyType::Kinematic ? lastStepPose * com : t);
  // The world-space inertia depends on the orientation, so this follows setWorldTransform.
  rb->updateInertiaTensor();
  if (b.type == BodyType::Static) {
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rb->setLinearVelocity(linear);
    rb->setAngularVelocity(angular);
  }
  rb->setInterpolationLinearVelocity(rb->getLinearVelocity());
  rb->setInterpolationAngularVelocity(rb->getAngularVelocity());
  // Sleeping needs the consent of both the world and the body. The forced form is used because
  // plain setActivationState cannot leave DISABLE_DEACTIVATION.
  if (b.type == BodyType::Kinematic || (dynamic && !(settings.allowSleep && b.allowSleep))) {
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else if (dynamic) {
    rb->forceActivationState(ACTIVE_TAG);
    rb->setDeactivationTime(0.0f);
  } else {
    rb->forceActivationState(ISLAND_SLEEPING);  // static colliders never need checking on their own
  }

  const physics_detail::Filter filter = physics_detail::solidFilter(b);
  world->addRigidBody(rb, filter.group, filter.mask);

  for (std::uint32_t s : b.shapes) {
    ShapeRecord& rec = shapes.at(s);
    const bool wanted = rec.def.enabled && rec.def.trigger;
    if (!wanted) {
      // Can be destroyed here because removeTriggerObjects took it out of the world above.
      rec.triggerObject.reset();
      continue;
    }
    if (!rec.triggerObject) {
      rec.triggerObject = std::make_unique<btCollisionObject>();
      rec.triggerObject->setUserIndex(static_cast<int>(s));
      rec.triggerObject->setUserIndex2(kTriggerObject);
    }
    btCollisionObject* o = rec.triggerObject.get();
    o->setCollisionShape(rec.shape.get());
    o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                         (b.type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                     : btCollisionObject::CF_KINEMATIC_OBJECT));
    const btTransform ot = t * rec.inCom;
    o->setWorldTransform(ot);
    o->setInterpolationWorldTransform(ot);
    // A static trigger sleeps like any static collider; a moving one is always checked.
    o->forceActivationState(b.type == BodyType::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    const physics_detail::Filter tf = physics_detail::filterFor(b.type, true);
    world->addCollisionObject(o, tf.group, tf.mask);
  }
  movingTriggersDirty = true;
  // The joints' Bullet frames are relative to the centre of mass, which may just have moved.
  updateJointFrames(bodyIndex);
  // Runs a second time, now with the new shapes in place; the first call saw the old ones.
  wakeAroundBody(b);
}

ShapeId PhysicsWorld::createShape(BodyId bodyId, const ShapeDef& def) {
  Impl& w = *impl_;
  if (!w.findBody(bodyId, "createShape")) return {};
  if (std::string error = physics_detail::validateGeometry(def.geometry); !error.empty()) {
    Log::error("PhysicsWorld::createShape: " + error);
    return {};
  }
  if (!validLocalPose(def.center, def.rotation)) {
    Log::error("PhysicsWorld::createShape: center and rotation must be finite with a non-zero rotation");
    return {};
  }
  // Allocated only after the checks, so a refused definition leaves no empty slot behind.
  const ShapeId id = w.shapes.allocate();
  Impl::ShapeRecord& rec = w.shapes.at(id.index);
  rec.body = bodyId.index;
  rec.def = def;
  // validLocalPose has ruled out a near-zero rotation, so this does not divide by zero.
  rec.def.rotation = glm::normalize(def.rotation);
  rec.local = toBt(rec.def.rotation, rec.def.center);
  rec.shape = physics_detail::makeBulletShape(def.geometry);
  w.bodies.at(bodyId.index).shapes.push_back(id.index);
  w.rebuildBody(bodyId.index);
  return id;
}

bool PhysicsWorld::destroyShape(ShapeId id) {
  Impl& w = *impl_;
  Impl::ShapeRecord* rec = w.findShape(id, "destroyShape");
  if (!rec) return false;
  const std::uint32_t bodyIndex = rec->body;
  Impl::BodyRecord& b = w.bodies.at(bodyIndex);
  // Done here because the shape is about to leave b.shapes, and rebuildBody only removes the
  // trigger objects it finds through that list.
  if (rec->triggerObject) {
    w.wakeAroundBody(b);
    w.world->removeCollisionObject(rec->triggerObject.get());
    rec->triggerObject.reset();
  }
  // Relies on createShape having listed the shape under its body; erasing at end() would be
  // undefined.
  b.shapes.erase(std::find(b.shapes.begin(), b.shapes.end(), id.index));
  // The body lets go of the Bullet shape before the record (which owns it) is freed.
  w.rebuildBody(bodyIndex);
  w.shapes.release(id.index);
  return true;
}

bool PhysicsWorld::isValid(ShapeId id) const { return impl_->shapes.find(id) != nullptr; }

std::size_t PhysicsWorld::shapeCount() const { return impl_->shapes.size(); }

BodyId PhysicsWorld::shapeBody(ShapeId id) const {
  const Impl::ShapeRecord* rec = impl_->findShape(id, "shapeBody");
  return rec ? impl_->bodies.handle(rec->body) : BodyId{};
}

bool PhysicsWorld::shapeEnabled(ShapeId id) const {
  const Impl::ShapeRecord* rec = impl_->findShape(id, "shapeEnabled");
  // A handle that finds no shape also reads as false, so use isValid to tell it from a disabled
  // shape.
  return rec && rec->def.enabled;
}

bool PhysicsWorld::setShapeEnabled(ShapeId id, bool enabled) {
  Impl::ShapeRecord* rec = impl_->findShape(id, "setShapeEnabled");
  if (!rec) return false;
  // Setting the current value succeeds without the cost of a rebuild or waking anything.
  if (rec->def.enabled == enabled) return true;
  rec->def.enabled = enabled;
  if (!enabled) ++rec->epoch;
  impl_->rebuildBody(rec->body);
  return true;
}

bool PhysicsWorld::shapeTrigger(ShapeId id) const {
  const Impl::ShapeRecord* rec = impl_->findShape(id, "shapeTrigger");
  return rec && rec->def.trigger;
}

bool PhysicsWorld::setShapeTrigger(ShapeId id, bool trigger) {
  Impl::ShapeRecord* rec = impl_->findShape(id, "setShapeTrigger");
  if (!rec) return false;
  if (rec->def.trigger == trigger) return true;
  rec->def.trigger = trigger;
  // The rebuild moves the shape between the solid set and a trigger object of its own, which can
  // also shift the centre of mass.
  impl_->rebuildBody(rec->body);
  return true;
}

ShapeGeometry PhysicsWorld::shapeGeometry(ShapeId id) const {
  const Impl::ShapeRecord* rec = impl_->findShape(id, "shapeGeometry");
  return rec ? rec->def.geometry : ShapeGeometry{};
}

// Returns false with nothing changed when the shape does not qualify. The centre of mass needs no
// update on success, since for a lone shape it comes from the local pose and not from the size.
bool PhysicsWorld::Impl::resizeInPlace(ShapeRecord& rec, BodyRecord& b, const ShapeGeometry& geometry) {
  // A box that only changes size (a collider whose object is being scaled) keeps its Bullet
  // shape, when nothing else depends on its size: the body is not dynamic (no inertia to redo)
  // and uses the shape directly (no compound to rebuild).
  if (geometry.type != ShapeType::Box || rec.def.geometry.type != ShapeType::Box || b.type == BodyType::Dynamic) return false;
  // A trigger must have its object, which rebuildBody gives only to enabled ones. A solid box must
  // be the body's collision shape itself, so one of two boxes in a compound is turned down.
  const bool direct = rec.def.trigger ? rec.triggerObject != nullptr
                                      : rec.def.enabled && !b.compound && b.rigid->getCollisionShape() == rec.shape.get();
  if (!direct) return false;
  auto* box = static_cast<btBoxShape*>(rec.shape.get());
  // Built the way a new shape is (on the stack), so the numbers match one bit for bit.
  btBoxShape fresh(btVector3(geometry.halfExtents.x, geometry.halfExtents.y, geometry.halfExtents.z));
  fresh.setMargin(physics_detail::boxMargin(geometry));
  box->setImplicitShapeDimensions(fresh.getImplicitShapeDimensions());
  // The base-class call sets the margin alone. btBoxShape's own setMargin would also adjust the
  // dimensions just copied, which already allow for it.
  box->btConvexInternalShape::setMargin(fresh.getMargin());
  rec.def.geometry = geometry;
  // The broadphase box still has the old size, and a static body's may not be refreshed by the
  // step.
  world->updateSingleAabb(rec.def.trigger ? rec.triggerObject.get() : static_cast<btCollisionObject*>(b.rigid.get()));
  return true;
}

bool PhysicsWorld::setShapeGeometry(ShapeId id, const ShapeGeometry& geometry) {
  Impl& w = *impl_;
  Impl::ShapeRecord* rec = w.findShape(id, "setShapeGeometry");
  if (!rec) return false;
  if (std::string error = physics_detail::validateGeometry(geometry); !error.empty()) {
    Log::error("PhysicsWorld::setShapeGeometry: " + error);
    return false;
  }
  Impl::BodyRecord& b = w.bodies.at(rec->body);
  w.wakeAroundBody(b);
  // Both Bullet objects that may point at the old shape let go of it before it is replaced.
  w.world->removeRigidBody(b.rigid.get());
  // The old compound points at the shape being replaced, so the body switches to the empty shape
  // before the compound is freed.
  b.rigid->setCollisionShape(w.emptyShape.get());
  b.compound.reset();
  if (rec->triggerObject) {
    w.world->removeCollisionObject(rec->triggerObject.get());
    rec->triggerObject.reset();
  }
  rec->def.geometry = geometry;
  rec->shape = physics_detail::makeBulletShape(geometry);
  w.rebuildBody(rec->body);
  return true;
}

bool PhysicsWorld::setShapeLocalPose(ShapeId id, glm::vec3 center, glm::quat rotation) {
  Impl::ShapeRecord* rec = impl_->findShape(id, "setShapeLocalPose");
  if (!rec) return false;
  if (!validLocalPose(center, rotation)) {
    Log::error("PhysicsWorld::setShapeLocalPose: center and rotation must be finite with a non-zero rotation");
    return false;
  }
  rec->def.center = center;
  rec->def.rotation = glm::normalize(rotation);
  // Only local is set here; inCom follows from it in the rebuild.
  rec->local = toBt(rec->def.rotation, center);
  impl_->rebuildBody(rec->body);
  return true;
}

Pose PhysicsWorld::shapeWorldPose(ShapeId id) const {
  const Impl::ShapeRecord* rec = impl_->findShape(id, "shapeWorldPose");
  if (!rec) return Pose{};
  // Equals the body's pose times the shape's local pose, because the com in the transform cancels
  // the comInverse in inCom.
  return physics_detail::toPose(impl_->bodies.at(rec->body).rigid->getWorldTransform() * rec->inCom);
}

std::uint64_t PhysicsWorld::shapeUserData(ShapeId id) const {
  const Impl::ShapeRecord* rec = impl_->findShape(id, "shapeUserData");
  // Zero is also a value a shape can carry, so it does not prove that the handle failed.
  return rec ? rec->def.userData : 0;
}

bool PhysicsWorld::setShapeUserData(ShapeId id, std::uint64_t userData) {
  Impl::ShapeRecord* rec = impl_->findShape(id, "setShapeUserData");
  if (!rec) return false;
  // Needs no rebuild, as nothing on the Bullet side is built from it.
  rec->def.userData = userData;
  return true;
}

}  // namespace engine
