/*
 * Builds the level directly from Bullet objects and steps it with the same saw poses as the bridge
 * scene. The constructor creates the world, then the static boxes, the ragdoll's bones and joints,
 * the pin with its joint, and the saws; joints come after the bodies they link because their
 * frames are computed from the bodies' starting transforms. Bullet keeps raw pointers, while the
 * scene's vectors own the shapes, bodies and constraints for as long as the world uses them. Each
 * step writes the saws' transforms before simulating.
 */
#include "RawBulletScene.h"

#include <algorithm>

#include "LevelScene.h"
#include "engine/physics/detail/CollisionFilter.h"

namespace {

using engine::BodyType;
using engine::physics_detail::filterFor;

btVector3 bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
// Components are passed by name because btQuaternion takes x, y, z, w, while glm's constructor
// conventionally puts w first.
btTransform bt(const engine::Pose& p) {
  return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w), bt(p.position));
}

std::unique_ptr<btBoxShape> makeBox(glm::vec3 he) {
  auto box = std::make_unique<btBoxShape>(bt(he));
  // The margin is a fifth of the thinnest half extent, capped at 0.04: a square blade (0.05) gets
  // 0.01, the floor (0.25) gets 0.04. A margin that is large against a thin blade would distort
  // its contacts.
  box->setMargin(std::min(0.04f, 0.2f * std::min({he.x, he.y, he.z})));
  return box;
}

// Makes a right-handed frame at the anchor whose x axis is the given direction and whose z axis is
// the hint with its part along x removed. The hint must not be parallel to x, or nothing is left
// to normalise. btMatrix3x3 takes its values row by row, so the axes end up as columns.
btTransform frameFrom(glm::vec3 anchor, btVector3 x, btVector3 zHint) {
  x.normalize();
  btVector3 z = (zHint - x * x.dot(zHint)).normalized();
  const btVector3 y = z.cross(x);
  return btTransform(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()), bt(anchor));
}

}  // namespace

// The body stores only a pointer to the shape, so the caller must put the shape in shapes_
// afterwards. The body itself goes to objects_, and the returned pointer is a borrowed one.
btRigidBody* RawBulletScene::addBody(float mass, btCollisionShape* shape, const btTransform& t, int group, int mask,
                                     int flags) {
  btVector3 inertia(0, 0, 0);
  // Massless bodies, static or kinematic, keep zero inertia, which Bullet reads as immovable by
  // forces.
  if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = t;
  info.m_friction = 0.5f;
  info.m_restitution = 0.0f;
  auto body = std::make_unique<btRigidBody>(info);
  int collisionFlags = body->getCollisionFlags();
  // Bullet marks a body of zero mass as static when it is constructed; that flag has to go before
  // the kinematic one is added, or the body would carry both.
  if (flags & btCollisionObject::CF_KINEMATIC_OBJECT) collisionFlags &= ~btCollisionObject::CF_STATIC_OBJECT;
  body->setCollisionFlags(collisionFlags | flags);
  // Without this, bones that come to rest could fall asleep and drop out of the simulated work,
  // and a sleeping kinematic body would stop being tracked.
  if (mass > 0.0f || (flags & btCollisionObject::CF_KINEMATIC_OBJECT)) body->forceActivationState(DISABLE_DEACTIVATION);
  world_->addRigidBody(body.get(), group, mask);
  btRigidBody* raw = body.get();
  objects_.push_back(std::move(body));
  return raw;
}

RawBulletScene::RawBulletScene(bool crossedBlades) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  world_->getSolverInfo().m_numIterations = 10;
  // Bounds of sleeping objects are not recomputed every step, which spares the static boxes.
  world_->setForceUpdateAllAabbs(false);

  for (const level::StaticBox& b : level::staticBoxes()) {
    auto box = makeBox(b.halfExtents);
    const btTransform t(btQuaternion(btVector3(0, 0, 1), b.angleZ), bt(b.center));
    if (b.trigger) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(box.get());
      o->setWorldTransform(t);
      o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
      // addRigidBody puts static bodies to sleep, but addCollisionObject does not, so the trigger
      // is put to sleep by hand to be skipped in the bounds update as well.
      o->forceActivationState(ISLAND_SLEEPING);
      const auto f = filterFor(BodyType::Static, true);
      world_->addCollisionObject(o.get(), f.group, f.mask);
      objects_.push_back(std::move(o));
    } else {
      const auto f = filterFor(BodyType::Static, false);
      addBody(0.0f, box.get(), t, f.group, f.mask, btCollisionObject::CF_STATIC_OBJECT);
    }
    shapes_.push_back(std::move(box));
  }

  const auto table = engine::humanBoneTable();
  btRigidBody* bones[engine::kHumanBoneCount];
  const auto dynamic = filterFor(BodyType::Dynamic, false);
  for (std::size_t i = 0; i < engine::kHumanBoneCount; ++i) {
    const engine::HumanBoneDef& row = table[i];
    // Bullet's capsule height covers only the cylinder between the caps: a bone 0.5 high with
    // radius 0.1 gets 0.3. A bone no taller than its two caps gets 0 and becomes a sphere.
    const float cylinder = std::max(0.0f, row.height - 2.0f * row.radius);
    std::unique_ptr<btCollisionShape> capsule;
    if (row.axis == engine::Axis::X) capsule = std::make_unique<btCapsuleShapeX>(row.radius, cylinder);
    if (row.axis == engine::Axis::Y) capsule = std::make_unique<btCapsuleShape>(row.radius, cylinder);
    if (row.axis == engine::Axis::Z) capsule = std::make_unique<btCapsuleShapeZ>(row.radius, cylinder);
    const btTransform t(btQuaternion::getIdentity(), bt(level::kRagdollAt + row.center));
    bones[i] = addBody(10.0f * row.massFraction, capsule.get(), t, dynamic.group, dynamic.mask, 0);
    bones[i]->setDamping(0.05f, 0.85f);
    shapes_.push_back(std::move(capsule));
  }
  // Starts at 1 because bone 0 is the root and has no parent to be joined to.
  for (std::size_t i = 1; i < engine::kHumanBoneCount; ++i) {
    const engine::HumanBoneDef& row = table[i];
    btRigidBody* child = bones[i];
    btRigidBody* parent = bones[static_cast<std::size_t>(row.parent)];
    const glm::vec3 anchor = level::kRagdollAt + row.anchor;
    std::unique_ptr<btTypedConstraint> c;
    if (row.joint == engine::HumanJointType::Hinge) {
      btVector3 p, q;
      btPlaneSpace1(btVector3(0, 0, 1), p, q);
      const btTransform frame = frameFrom(anchor, p, btVector3(0, 0, 1));
      // The world-space frame is expressed in each body's own coordinates. Both copies coincide at
      // the starting pose, so the joint begins without an error to correct. The hinge turns about
      // the frame's z axis, here the world's z.
      auto hinge = std::make_unique<btHingeConstraint>(*child, *parent, child->getWorldTransform().inverse() * frame,
                                                       parent->getWorldTransform().inverse() * frame);
      hinge->setLimit(row.limit0, row.limit1);
      c = std::move(hinge);
    } else {
      // A cone-twist joint twists about its frame's x axis, which is set to world up here.
      const btTransform frame = frameFrom(anchor, btVector3(0, 1, 0), btVector3(0, 0, 1));
      auto cone = std::make_unique<btConeTwistConstraint>(*child, *parent, child->getWorldTransform().inverse() * frame,
                                                          parent->getWorldTransform().inverse() * frame);
      cone->setLimit(row.limit0, row.limit1, row.limit2);
      c = std::move(cone);
    }
    // The flag turns off collisions between the two linked bodies, whose capsules may overlap at
    // the joint.
    world_->addConstraint(c.get(), true);
    constraints_.push_back(std::move(c));
  }

  const auto kinematic = filterFor(BodyType::Kinematic, false);
  auto pinShape = std::make_unique<btSphereShape>(level::kPinRadius);
  btRigidBody* pin = addBody(0.0f, pinShape.get(), btTransform(btQuaternion::getIdentity(), bt(level::kPin)),
                             kinematic.group, kinematic.mask, btCollisionObject::CF_KINEMATIC_OBJECT);
  shapes_.push_back(std::move(pinShape));
  {
    btRigidBody* spine = bones[static_cast<std::size_t>(engine::HumanBone::Spine)];
    const btTransform frame = frameFrom(level::kPin, btVector3(0, 1, 0), btVector3(0, 0, 1));
    auto hold = std::make_unique<btConeTwistConstraint>(*spine, *pin, spine->getWorldTransform().inverse() * frame,
                                                        pin->getWorldTransform().inverse() * frame);
    hold->setLimit(2.5f, 2.5f, 1.0f);
    world_->addConstraint(hold.get(), true);
    constraints_.push_back(std::move(hold));
  }

  for (int i = 0; i < 2; ++i) {
    if (!crossedBlades) {
      auto blade = makeBox(level::kBladeHalfExtents);
      // With an identity offset, step() can use the same formula for single and crossed blades.
      sawPrincipal_[i].setIdentity();
      saws_[i] = addBody(0.0f, blade.get(), bt(level::sawPose(i, 0)), kinematic.group, kinematic.mask,
                         btCollisionObject::CF_KINEMATIC_OBJECT);
      shapes_.push_back(std::move(blade));
      continue;
    }
    auto blade1 = makeBox(level::kCrossedBladeHalfExtents);
    auto blade2 = makeBox(level::kCrossedBladeHalfExtents);
    auto saw = std::make_unique<btCompoundShape>(false, 2);
    const btTransform turned(btQuaternion(btVector3(0, 0, 1), 1.5707963f), btVector3(0, 0, 0));
    saw->addChildShape(btTransform::getIdentity(), blade1.get());
    saw->addChildShape(turned, blade2.get());
    // The same centre-of-mass frame the bridge computes for a compound.
    const btScalar masses[2] = {0.5f, 0.5f};
    btVector3 inertia;
    saw->calculatePrincipalAxisTransform(masses, sawPrincipal_[i], inertia);
    // Shifting the children by the inverse cancels the offset given to the body: pose * principal
    // * inverse(principal) * child = pose * child, so the blades stay where the saw's pose puts
    // them. The false arguments put off the bounds update until both children have moved.
    const btTransform toCom = sawPrincipal_[i].inverse();
    saw->updateChildTransform(0, toCom, false);
    saw->updateChildTransform(1, toCom * turned, false);
    saw->recalculateLocalAabb();
    saws_[i] = addBody(0.0f, saw.get(), bt(level::sawPose(i, 0)) * sawPrincipal_[i], kinematic.group, kinematic.mask,
                       btCollisionObject::CF_KINEMATIC_OBJECT);
    shapes_.push_back(std::move(blade1));
    shapes_.push_back(std::move(blade2));
    shapes_.push_back(std::move(saw));
  }
}

// Everything is detached while it is still alive, constraints before the bodies they refer to. The
// vectors are destroyed before world_, whose own destructor would otherwise visit freed objects.
RawBulletScene::~RawBulletScene() {
  for (auto& c : constraints_) world_->removeConstraint(c.get());
  for (auto& o : objects_) world_->removeCollisionObject(o.get());
}

void RawBulletScene::step() {
  ++steps_;
  // The body's origin is the compound's principal frame and not the saw's pose, hence the offset.
  // Bullet derives a kinematic body's velocity from the change of transform between steps.
  for (int i = 0; i < 2; ++i) saws_[i]->setWorldTransform(bt(level::sawPose(i, steps_)) * sawPrincipal_[i]);
  // Zero substeps selects Bullet's variable-step mode: the call simulates exactly one step of 0.02
  // s, with no time carried over to the next.
  world_->stepSimulation(0.02f, 0, 0.02f);
}
