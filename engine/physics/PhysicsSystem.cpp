/*
 * Keeps a physics world in step with the rigid body and collider components of a scene. Each
 * component remembers the field values and the transform version that were last passed on, so
 * syncing compares and sends differences instead of rebuilding. After the step the poses of
 * dynamic bodies go back to their transforms, and the new versions are noted so that the next sync
 * does not take them for moves by code. A collider belongs to the nearest rigid body at or above
 * its object, or gets a static body of its own, and is attached again when that answer changes.
 * Shapes carry a slot number with a generation instead of a pointer, which lets ray hits be traced
 * back to a collider that still exists.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/InsertionSort.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Placement.h"

namespace engine {

using physics_detail::placementInBody;
using physics_detail::poseOf;
using physics_detail::sameBits;
using physics_detail::samePose;

namespace {

constexpr float kFixedStep = 0.02f;

// Drag d (1/s) as Bullet's damping, the fraction of velocity lost per second, for the fixed step:
// one step of v' = v / (1 + d dt), fifty times a second.
float dampingFromDrag(float drag) {
  // Written as a negated comparison so that NaN gives 0 too.
  if (!(drag > 0.0f)) return 0.0f;
  // For drag 1 this is 1 - 1.02^-50, about 0.628. Bullet scales the velocity by (1 - damping)^dt,
  // so one step of 0.02 s gives 1.02^-1, the same as v / (1 + 0.02 * 1). The result stays below 1
  // for a finite drag unless rounding takes it there.
  return 1.0f - std::pow(1.0f + kFixedStep * drag, -1.0f / kFixedStep);
}

// Reads three neighbouring bits, x at xBit, then y and z. A set bit freezes its axis: with the x
// and z bits set the result is (0, 1, 0).
glm::vec3 factorsFrom(std::uint32_t constraints, std::uint32_t xBit) {
  return glm::vec3((constraints & xBit) ? 0.0f : 1.0f, (constraints & (xBit << 1)) ? 0.0f : 1.0f,
                   (constraints & (xBit << 2)) ? 0.0f : 1.0f);
}

// The component keeps its own value; only what goes to the physics world is replaced.
float validMass(const Rigidbody& rb) {
  if (std::isfinite(rb.mass) && rb.mass > 0.0f) return rb.mass;
  Log::error("Rigidbody on '" + rb.gameObject().name() + "': mass " + std::to_string(rb.mass) +
             " must be > 0; using 1");
  return 1.0f;
}

float validDrag(const Rigidbody& rb, float drag, const char* field) {
  if (std::isfinite(drag) && drag >= 0.0f) return drag;
  Log::error("Rigidbody on '" + rb.gameObject().name() + "': " + field + " " + std::to_string(drag) +
             " must be >= 0; using 0");
  return 0.0f;
}

// Number of ancestors, 0 for a root. A parent thus has a smaller depth than anything below it,
// which is what writeBack sorts by.
int depthOf(const GameObject& o) {
  int d = 0;
  for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

// The nearest rigid body with a body, on the collider's object or above it.
Rigidbody* ownerOf(const Collider& c) {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
    for (const auto& comp : o->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      // A rigid body without a physics body, such as one that was removed or refused, is passed
      // over, and the search goes on upwards.
      if (rb && !rb->body().isNull()) return rb;
    }
  }
  return nullptr;
}

}  // namespace

PhysicsSystem::PhysicsSystem(const WorldSettings& settings) : physics_(settings) {
  targets_.reserve(16);
  // More than a level has, so that switching a collider or body on during play does not grow them.
  constexpr std::size_t kComponentRoom = 256;
  colliders_.reserve(kComponentRoom);
  slots_.reserve(kComponentRoom);
  freeSlots_.reserve(kComponentRoom);
  rigidbodies_.reserve(kComponentRoom);
  writeOrder_.reserve(kComponentRoom);
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::of(const World& world) { return world.system<PhysicsSystem>(); }

void PhysicsSystem::fixedStep(World& world, float dt) {
  syncTransforms();
  physics_.step(dt);
  writeBack();
  // Comes last, so handlers find the transforms already at the poses of this step.
  deliverReports();
}

void PhysicsSystem::syncTransforms() {
  for (Rigidbody* rb : rigidbodies_) syncRigidbody(*rb);
  for (Collider* c : colliders_) syncCollider(*c);
  for (Joint* j : joints_) syncJoint(*j);
}

// Rigid bodies ---------------------------------------------------------------------------------

void PhysicsSystem::addRigidbody(Rigidbody& rb) {
  BodyDef def;
  def.type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
  def.pose = poseOf(rb.transform());
  def.mass = validMass(rb);
  def.gravity = rb.useGravity;
  def.linearDamping = dampingFromDrag(validDrag(rb, rb.drag, "drag"));
  def.angularDamping = dampingFromDrag(validDrag(rb, rb.angularDrag, "angularDrag"));
  def.linearFactor = factorsFrom(rb.constraints, kFreezePositionX);
  def.angularFactor = factorsFrom(rb.constraints, kFreezeRotationX);
  // removeRigidbody stores the velocities here, so a body that is taken out and added again goes
  // on with the motion it had.
  def.linearVelocity = rb.pendingVelocity_;
  def.angularVelocity = rb.pendingAngularVelocity_;
  rb.body_ = physics_.createBody(def);
  if (rb.body_.isNull()) return;  // the definition was refused; logged
  // The raw fields are recorded, not the corrected ones. A mass of -1 is therefore logged when it
  // is set, and not again by each syncRigidbody that finds it unchanged.
  rb.appliedMass_ = rb.mass;
  rb.appliedDrag_ = rb.drag;
  rb.appliedAngularDrag_ = rb.angularDrag;
  rb.appliedGravity_ = rb.useGravity;
  rb.appliedKinematic_ = rb.isKinematic;
  rb.appliedConstraints_ = rb.constraints;
  rb.seenVersion_ = rb.transform().version();
  rb.depth_ = depthOf(rb.gameObject());
  rigidbodies_.push_back(&rb);
  ++jointGraphVersion_;
  rb.loadVersion_ = 0;  // a load found in another world says nothing of this one
  // Keeps room for every listed body, so the assign in writeBack need not allocate during a step.
  if (writeOrder_.capacity() < rigidbodies_.capacity()) writeOrder_.reserve(rigidbodies_.capacity());
  // Room for the bodies jointed to it, which a rope pulling it works out every step.
  if (rb.ropeLoadMass > 0.0f) rb.load_.reserve(kRopeLoadBodies);
  writeOrderDirty_ = true;
  // Needs body_ to be set already, because ownerOf ignores rigid bodies without one. Colliders
  // below that were static or belonged to a body further up move to this one.
  reattachBelow(rb.gameObject());
}

void PhysicsSystem::removeRigidbody(Rigidbody& rb) {
  std::erase(rigidbodies_, &rb);
  writeOrderDirty_ = true;
  ++jointGraphVersion_;
  // A refused body was never given colliders or a physics body, so there is nothing more to undo.
  if (rb.body_.isNull()) return;
  std::vector<Collider*> moved;
  for (Collider* c : colliders_) {
    if (c->owner_.get() == &rb) {
      detachCollider(*c);
      moved.push_back(c);
    }
  }
  // Must be read before destroyBody, while the body still exists.
  rb.pendingVelocity_ = physics_.linearVelocity(rb.body_);
  rb.pendingAngularVelocity_ = physics_.angularVelocity(rb.body_);
  physics_.destroyBody(rb.body_);
  // Has to be cleared before the colliders are attached again, or ownerOf would find this rigid
  // body once more.
  rb.body_ = {};
  // The colliders fall back to a rigid body further up, or become static, unless they go too.
  for (Collider* c : moved) {
    if (c->isActiveAndEnabled() && !c->destroyQueued()) attachCollider(*c);
  }
}

void PhysicsSystem::syncRigidbody(Rigidbody& rb) {
  const BodyId b = rb.body_;
  if (!sameBits(rb.mass, rb.appliedMass_)) {
    physics_.setMass(b, validMass(rb));
    rb.appliedMass_ = rb.mass;
  }
  if (!sameBits(rb.drag, rb.appliedDrag_) || !sameBits(rb.angularDrag, rb.appliedAngularDrag_)) {
    physics_.setDamping(b, dampingFromDrag(validDrag(rb, rb.drag, "drag")),
                        dampingFromDrag(validDrag(rb, rb.angularDrag, "angularDrag")));
    rb.appliedDrag_ = rb.drag;
    rb.appliedAngularDrag_ = rb.angularDrag;
  }
  if (rb.useGravity != rb.appliedGravity_) {
    physics_.setGravityEnabled(b, rb.useGravity);
    rb.appliedGravity_ = rb.useGravity;
  }
  if (rb.isKinematic != rb.appliedKinematic_) {
    physics_.setBodyType(b, rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic);
    rb.appliedKinematic_ = rb.isKinematic;
    ++jointGraphVersion_;
  }
  if (rb.constraints != rb.appliedConstraints_) {
    physics_.setLinearFactor(b, factorsFrom(rb.constraints, kFreezePositionX));
    physics_.setAngularFactor(b, factorsFrom(rb.constraints, kFreezeRotationX));
    rb.appliedConstraints_ = rb.constraints;
  }
  // Moved by code or a tween since the body last saw it: a kinematic body goes there over the
  // step, a dynamic one is placed there.
  const std::uint64_t v = rb.transform().version();
  // The version also changes when an ancestor moves, so a body carried along by its parent is
  // placed again as well.
  if (v != rb.seenVersion_) {
    physics_.setBodyPose(b, poseOf(rb.transform()));
    rb.seenVersion_ = v;
    const int depth = depthOf(rb.gameObject());  // it may have been moved under another parent
    if (depth != rb.depth_) {
      rb.depth_ = depth;
      writeOrderDirty_ = true;
    }
  }
}

void PhysicsSystem::writeBack() {
  if (writeOrderDirty_) {
    writeOrder_.assign(rigidbodies_.begin(), rigidbodies_.end());
    // Bodies of equal depth may come in any order, since neither can be an ancestor of the other.
    insertionSort(writeOrder_, [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
    writeOrderDirty_ = false;
  }
  // Parents first: placing a parent moves its children, which are then placed themselves.
  for (Rigidbody* rb : writeOrder_) {
    // The applied flag tells what the body was during the step. A kinematic body takes its pose
    // from the transform, so nothing is written back for it.
    if (rb->appliedKinematic_) continue;
    const Pose p = physics_.bodyPose(rb->body_);
    rb->transform().setPositionAndRotation(p.position, p.rotation);
  }
  // What was just written is what the bodies have: not a move by code. Kinematic bodies under a
  // dynamic one keep the change and follow it at the next step.
  for (Rigidbody* rb : writeOrder_) {
    // Without this, syncRigidbody would see a new version at the next step and place the dynamic
    // body again as if code had moved it.
    if (!rb->appliedKinematic_) rb->seenVersion_ = rb->transform().version();
  }
  // Colliders of a dynamic body moved along with it and keep their place inside it. Those with a
  // kinematic owner or none are left out, so syncCollider still notices if they were carried
  // along.
  for (Collider* c : colliders_) {
    const Rigidbody* owner = c->owner_.get();
    if (owner && !owner->appliedKinematic_) c->seenVersion_ = c->transform().version();
  }
}

// Colliders ------------------------------------------------------------------------------------

void PhysicsSystem::addCollider(Collider& c) {
  // The slot outlives removeCollider, so a collider that is switched off and on keeps its number;
  // releaseCollider gives it back.
  if (c.slot_ == 0) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
      index = freeSlots_.back();
      freeSlots_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    ColliderSlot& s = slots_[index];
    s.collider = &c;
    s.handle = c.handle();
    s.used = true;
    // Index in the upper 32 bits, generation in the lower: index 3 with generation 2 gives
    // 0x0000000300000002. Generations start at 1, so even index 0 never yields 0, which stands for
    // no slot.
    c.slot_ = (static_cast<std::uint64_t>(index) << 32) | s.generation;
  }
  colliders_.push_back(&c);
  attachCollider(c);
}

void PhysicsSystem::removeCollider(Collider& c) {
  detachCollider(c);
  std::erase(colliders_, &c);
}

void PhysicsSystem::releaseCollider(Collider& c) {
  if (c.slot_ == 0) return;
  const auto index = static_cast<std::uint32_t>(c.slot_ >> 32);
  ColliderSlot& s = slots_[index];
  // The raised generation makes numbers handed out earlier fail in colliderOf once the slot is
  // reused. On overflow it goes from 0xffffffff to 1, leaving out 0.
  s = ColliderSlot{nullptr, {}, s.generation + 1 == 0 ? 1 : s.generation + 1, false};
  freeSlots_.push_back(index);
  c.slot_ = 0;
}

Collider* PhysicsSystem::colliderOf(std::uint64_t userData) const {
  const auto index = static_cast<std::uint32_t>(userData >> 32);
  const auto generation = static_cast<std::uint32_t>(userData & 0xffffffffu);
  // The index is checked before the table is read, so user data that names no slot gives null.
  if (userData == 0 || index >= slots_.size()) return nullptr;
  const ColliderSlot& s = slots_[index];
  if (!s.used || s.generation != generation || !Object::isAlive(s.handle)) return nullptr;
  return s.collider;
}

void PhysicsSystem::attachCollider(Collider& c) {
  Rigidbody* rb = ownerOf(c);
  // Nothing to do if the shape already sits on the right body. Without a rigid body both owners
  // compare as null, so ownBody_ is what tells a static collider in place from one that still
  // needs its body.
  if (!c.shape_.isNull() && c.owner_.get() == rb && (rb || !c.ownBody_.isNull())) return;
  detachCollider(c);

  const Transform& t = c.transform();
  GameObject& bodyObject = rb ? rb->gameObject() : c.gameObject();
  BodyId body;
  if (rb) {
    body = rb->body_;
  } else {
    BodyDef def;
    def.type = BodyType::Static;
    def.pose = poseOf(t);
    c.ownBody_ = physics_.createBody(def);
    c.appliedBodyPose_ = def.pose;
    body = c.ownBody_;
  }
  ShapeDef def;
  // A pose has no scale, so the transform's scale is worked into the geometry itself.
  def.geometry = c.scaledGeometry(t.lossyScale());
  placementInBody(c.gameObject(), bodyObject, c.center, def.center, def.rotation);
  def.trigger = c.isTrigger;
  def.userData = c.slot_;
  c.shape_ = physics_.createShape(body, def);
  // The collider stays listed without a shape. syncCollider skips it, and the next attachCollider
  // tries again because its early return requires a shape.
  if (c.shape_.isNull()) {
    Log::error("Collider on '" + c.gameObject().name() + "' has no shape (see the error above)");
  }
  c.owner_ = Ref<Rigidbody>(rb);
  c.appliedUnscaled_ = c.unscaledGeometry();
  c.appliedFieldCenter_ = c.center;
  c.appliedGeometry_ = def.geometry;
  c.appliedCenter_ = def.center;
  c.appliedRotation_ = def.rotation;
  c.appliedTrigger_ = c.isTrigger;
  c.seenVersion_ = t.version();
}

void PhysicsSystem::detachCollider(Collider& c) {
  // The shape goes before the static body that carries it. The handles are cleared afterwards, so
  // calling this twice does no harm.
  if (physics_.isValid(c.shape_)) physics_.destroyShape(c.shape_);
  if (physics_.isValid(c.ownBody_)) physics_.destroyBody(c.ownBody_);
  c.shape_ = {};
  c.ownBody_ = {};
  c.owner_.reset();
}

void PhysicsSystem::reattachBelow(GameObject& object) {
  // attachCollider may change colliders_ (it does not today, but keep the walk safe).
  const std::vector<Collider*> all = colliders_;
  for (Collider* c : all) {
    if (&c->gameObject() == &object || c->gameObject().isChildOf(object)) attachCollider(*c);
  }
}

void PhysicsSystem::syncCollider(Collider& c) {
  if (c.shape_.isNull()) return;
  const Transform& t = c.transform();
  const std::uint64_t v = t.version();
  const ShapeGeometry unscaled = c.unscaledGeometry();
  const bool fieldsChanged = !sameBits(unscaled, c.appliedUnscaled_) || !sameBits(c.center, c.appliedFieldCenter_);
  // Handled before the early return below, because switching the flag changes neither the
  // transform version nor the geometry fields.
  if (c.isTrigger != c.appliedTrigger_) {
    physics_.setShapeTrigger(c.shape_, c.isTrigger);
    c.appliedTrigger_ = c.isTrigger;
  }
  if (v == c.seenVersion_ && !fieldsChanged) return;
  // The walk up the tree is made only after a version change, which spares colliders at rest the
  // search.
  if (v != c.seenVersion_ && ownerOf(c) != c.owner_.get()) {
    attachCollider(c);  // moved under another rigid body (or out from under its own)
    return;
  }
  c.seenVersion_ = v;
  c.appliedUnscaled_ = unscaled;
  c.appliedFieldCenter_ = c.center;

  // A collider with an owner is carried by that body; only a static one has to move its own.
  if (!c.owner_) {
    const Pose p = poseOf(t);
    if (!samePose(p, c.appliedBodyPose_)) {
      physics_.setBodyPose(c.ownBody_, p);
      c.appliedBodyPose_ = p;
    }
  }
  // Reached after a transform change too, since a new scale alters the geometry while the fields
  // stay the same. The comparison keeps a plain move from replacing the shape.
  const ShapeGeometry g = c.scaledGeometry(t.lossyScale());
  if (!sameBits(g, c.appliedGeometry_)) {
    physics_.setShapeGeometry(c.shape_, g);
    c.appliedGeometry_ = g;
  }
  glm::vec3 center;
  glm::quat rotation;
  // A static collider is its own body object, so its placement is taken relative to itself.
  placementInBody(c.gameObject(), c.owner_ ? c.owner_->gameObject() : c.gameObject(), c.center, center, rotation);
  if (!sameBits(center, c.appliedCenter_) || rotation != c.appliedRotation_) {
    physics_.setShapeLocalPose(c.shape_, center, rotation);
    c.appliedCenter_ = center;
    c.appliedRotation_ = rotation;
  }
}

// Sees the shapes as last synced. On false, out is left untouched.
bool PhysicsSystem::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& out) const {
  const std::optional<RayHit> hit = physics_.rayCast(origin, direction, maxDistance);
  if (!hit) return false;
  Collider* c = colliderOf(hit->shapeUserData);
  // A hit whose user data leads to no living collider counts as a miss.
  if (!c) return false;
  out.collider = c;
  out.gameObject = &c->gameObject();
  out.rigidbody = c->attachedRigidbody();
  out.point = hit->point;
  out.normal = hit->normal;
  out.distance = hit->distance;
  return true;
}

bool Physics::raycast(const World& world, glm::vec3 origin, glm::vec3 direction, float maxDistance,
                      RaycastHit& out) {
  const PhysicsSystem* system = PhysicsSystem::of(world);
  // A world without a physics system reports no hit.
  return system && system->raycast(origin, direction, maxDistance, out);
}

}  // namespace engine
