/*
 * Rebuilds the bodies, collision objects and joints of a running Bullet world in a world of its
 * own, which can then be stepped without moving the source. Ropes are added afterwards in one of
 * three forms: spheres joined by point constraints, one articulated multibody, or a soft body. The
 * last two need a clone of the matching kind. The map from source objects to copies, filled during
 * construction, is what lets a rope hang on a copied body. Each rope also leaves a list of points,
 * from which its length is read after stepping.
 */
#include "BulletClone.h"

#include <algorithm>
#include <unordered_map>

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <BulletDynamics/Featherstone/btMultiBodyPoint2Point.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

namespace {

// Turns the inverse inertia Bullet stores back into the inertia its constructor expects. Zero
// stands for an axis that cannot turn, and Bullet maps it to zero again: (0.5, 0, 4) becomes (2,
// 0, 0.25).
btVector3 inverted(const btVector3& v) {
  return btVector3(v.x() != 0 ? 1 / v.x() : 0, v.y() != 0 ? 1 / v.y() : 0, v.z() != 0 ? 1 / v.z() : 0);
}

// A group of its own for a rope's parts. The game's rope meets no solid, nor itself: the parts
// take part in no contact.
constexpr int kChainGroup = 1 << 14;
// Bullet's default filter lets a pair through only when each side's group is in the other's mask.
// An empty mask fails that test against everything.
constexpr int kChainMask = 0;

// A particle that moves by itself: not pinned, not riding on a body, and with mass. Only such
// particles count as links of the hanging run.
bool isFree(const BulletClone::ChainParticle& p) { return !p.fixed && p.on == nullptr && p.mass > 0.0f; }

// The particles a rope hangs by: from the first fixed particle followed by a free one to the
// first particle riding on a body after that free run (or the run's last free particle when none
// does). {0, 0} when no fixed particle is followed by a free one.
std::pair<size_t, size_t> hangingRun(const std::vector<BulletClone::ChainParticle>& particles) {
  // Writing i + 1 < size() instead of size() - 1 keeps an empty list from wrapping round. Fixed,
  // free, free, on a body gives {0, 3}. Fixed, fixed, free gives {1, 2}, as the first pin has no
  // free particle after it.
  for (size_t i = 0; i + 1 < particles.size(); ++i) {
    if (!particles[i].fixed || !isFree(particles[i + 1])) continue;
    size_t last = i + 1;
    while (last + 1 < particles.size() && isFree(particles[last + 1])) ++last;
    if (last + 1 < particles.size() && particles[last + 1].on != nullptr) ++last;
    return {i, last};
  }
  return {0, 0};
}

// The hanging run, when every link along it holds (the articulated and soft ropes copy only an
// unbroken rope); {0, 0} otherwise.
std::pair<size_t, size_t> linkedHangingRun(const std::vector<BulletClone::ChainParticle>& particles,
                                           const std::vector<bool>& links) {
  const auto [first, last] = hangingRun(particles);
  if (last <= first) return {0, 0};
  // links[i] joins particles i and i + 1, so a run {0, 3} needs links 0, 1 and 2. An entry beyond
  // the end of the list counts as broken.
  for (size_t i = first; i < last; ++i) {
    if (i >= links.size() || !links[i]) return {0, 0};
  }
  return {first, last};
}

}  // namespace

// Sets up a world of the wanted kind, takes over the source's settings, then copies objects before
// joints, because the joints look their bodies up in copies_. The source is only read, but its
// collision shapes are shared, so they must outlive the clone.
BulletClone::BulletClone(btDiscreteDynamicsWorld& source, Kind kind) {
  if (kind == Kind::SoftRigid) {
    config_ = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
  } else {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
  }
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  if (kind == Kind::MultiBody) {
    auto solver = std::make_unique<btMultiBodyConstraintSolver>();
    auto world = std::make_unique<btMultiBodyDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver.get(), config_.get());
    // The typed pointer is kept beside the owning world_, which knows only the base class. Later
    // calls test it to find out whether this kind of rope can be added.
    multiBodyWorld_ = world.get();
    solver_ = std::move(solver);
    world_ = std::move(world);
  } else if (kind == Kind::SoftRigid) {
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto world = std::make_unique<btSoftRigidDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    softWorld_ = world.get();
    world_ = std::move(world);
    // Soft bodies read gravity from this record and not from the world's own setting, so it has to
    // be given separately.
    softWorld_->getWorldInfo().m_gravity = source.getGravity();
    softWorld_->getWorldInfo().m_sparsesdf.Initialize();
  } else {
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  }
  // Set before any body is added, because addRigidBody() hands the world's gravity to bodies that
  // move.
  world_->setGravity(source.getGravity());
  world_->getSolverInfo() = source.getSolverInfo();
  world_->setForceUpdateAllAabbs(source.getForceUpdateAllAabbs());

  std::unordered_map<const btCollisionObject*, btRigidBody*>& copies = copies_;
  const btCollisionObjectArray& all = source.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    const btCollisionObject* o = all[i];
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    // Filter bits are stored on the broadphase proxy. An object without one gets Bullet's default
    // group and a mask that accepts all.
    const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
    const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
    if (const btRigidBody* rb = btRigidBody::upcast(o)) {
      // Bullet keeps the inverse mass, with 0 for a body that does not move: 0.5 gives mass 2, and
      // 0 stays 0.
      const float mass = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 0.0f;
      // No motion state is passed, so the copy starts from the transform set below and its steps
      // do not write to the source's motion states.
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()),
                                                    mass > 0 ? inverted(rb->getInvInertiaDiagLocal()) : btVector3(0, 0, 0));
      info.m_startWorldTransform = rb->getWorldTransform();
      info.m_linearDamping = rb->getLinearDamping();
      info.m_angularDamping = rb->getAngularDamping();
      info.m_friction = rb->getFriction();
      info.m_rollingFriction = rb->getRollingFriction();
      info.m_spinningFriction = rb->getSpinningFriction();
      info.m_restitution = rb->getRestitution();
      info.m_linearSleepingThreshold = rb->getLinearSleepingThreshold();
      info.m_angularSleepingThreshold = rb->getAngularSleepingThreshold();
      auto copy = std::make_unique<btRigidBody>(info);
      // The constructor derives its flags from the mass alone. The source's flags, such as
      // kinematic, must be in place before addRigidBody(), which reads them.
      copy->setCollisionFlags(rb->getCollisionFlags());
      copy->setFlags(rb->getFlags());
      copy->setInterpolationWorldTransform(rb->getInterpolationWorldTransform());
      copy->setLinearVelocity(rb->getLinearVelocity());
      copy->setAngularVelocity(rb->getAngularVelocity());
      copy->setLinearFactor(rb->getLinearFactor());
      copy->setAngularFactor(rb->getAngularFactor());
      copy->setContactProcessingThreshold(rb->getContactProcessingThreshold());
      // A body asleep in the source starts asleep here, and the copied timer below keeps its
      // progress towards sleep.
      copy->forceActivationState(rb->getActivationState());
      copy->setDeactivationTime(rb->getDeactivationTime());
      world_->addRigidBody(copy.get(), group, mask);
      // Must follow addRigidBody(), which may have replaced the body's gravity with the world's.
      // This restores a value set for this body alone.
      copy->setGravity(rb->getGravity());
      copies[o] = copy.get();
      objects_.push_back(std::move(copy));
      ++bodies_;
    } else {
      // Objects that are not rigid bodies are copied for collision only. They do not enter copies_
      // or the body count, so nothing can be jointed or tied to them.
      auto copy = std::make_unique<btCollisionObject>();
      copy->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
      copy->setWorldTransform(o->getWorldTransform());
      copy->setCollisionFlags(o->getCollisionFlags());
      copy->forceActivationState(o->getActivationState());
      copy->setContactProcessingThreshold(o->getContactProcessingThreshold());
      world_->addCollisionObject(copy.get(), group, mask);
      objects_.push_back(std::move(copy));
    }
  }
  for (int i = 0; i < source.getNumConstraints(); ++i) {
    btTypedConstraint* c = source.getConstraint(i);
    btRigidBody& a = *copies.at(&c->getRigidBodyA());
    // Body A has to be among the copies, or at() throws. Body B may be missing: a joint with one
    // body uses Bullet's shared fixed body there, and the copy does the same.
    const bool fixedB = copies.find(&c->getRigidBodyB()) == copies.end();
    btRigidBody& b = fixedB ? btTypedConstraint::getFixedBody() : *copies.at(&c->getRigidBodyB());
    std::unique_ptr<btTypedConstraint> copy;
    if (c->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
      auto* h = static_cast<btHingeConstraint*>(c);
      // The frames are relative to the bodies, so they fit the copies unchanged.
      auto hinge = std::make_unique<btHingeConstraint>(a, b, h->getAFrame(), h->getBFrame());
      hinge->setLimit(h->getLowerLimit(), h->getUpperLimit(), h->getLimitSoftness(), h->getLimitBiasFactor(),
                      h->getLimitRelaxationFactor());
      copy = std::move(hinge);
    } else if (c->getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
      auto* t = static_cast<btConeTwistConstraint*>(c);
      auto cone = std::make_unique<btConeTwistConstraint>(a, b, t->getAFrame(), t->getBFrame());
      cone->setLimit(t->getSwingSpan1(), t->getSwingSpan2(), t->getTwistSpan(), t->getLimitSoftness(),
                     t->getBiasFactor(), t->getRelaxationFactor());
      cone->setDamping(t->getDamping());
      copy = std::move(cone);
    } else {
      // Only hinges and cone-twists are rebuilt; a joint of another type has no counterpart in the
      // clone.
      continue;
    }
    // The source's bodies refuse to collide with what they are jointed to when it said so.
    bool noCollision = false;
    // Bullet lists a joint on its bodies only when it was added with collisions between them
    // disabled. Finding it among body A's references recovers that choice.
    for (int k = 0; k < c->getRigidBodyA().getNumConstraintRefs(); ++k) {
      noCollision = noCollision || c->getRigidBodyA().getConstraintRef(k) == c;
    }
    world_->addConstraint(copy.get(), noCollision);
    constraints_.push_back(std::move(copy));
  }
}

// Turns each free particle into a sphere body and each intact link into a point constraint halfway
// between its two particles. It works in every kind of world, since it uses only ordinary rigid
// bodies. Returns the number of spheres made, not of links.
int BulletClone::addChain(const std::vector<ChainParticle>& particles, const std::vector<bool>& links, float damping) {
  std::vector<btRigidBody*> spheres(particles.size(), nullptr);
  int made = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    const ChainParticle& p = particles[i];
    if (p.fixed || p.on != nullptr || !(p.mass > 0.0f)) continue;
    // Bullet holds only a raw pointer to a shape, so shapes_ keeps it alive for as long as the
    // clone.
    shapes_.push_back(std::make_unique<btSphereShape>(p.radius));
    btVector3 inertia(0, 0, 0);
    shapes_.back()->calculateLocalInertia(p.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, shapes_.back().get(), inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(p.position);
    // Limited to 0 to 1, the range in which Bullet's damping is a share of velocity lost per
    // second: 1.4 becomes 1.
    info.m_linearDamping = std::min(std::max(damping, 0.0f), 1.0f);
    auto body = std::make_unique<btRigidBody>(info);
    // Keeps the chain moving in the simulation even when it hangs nearly still.
    body->forceActivationState(DISABLE_DEACTIVATION);
    world_->addRigidBody(body.get(), kChainGroup, kChainMask);
    spheres[i] = body.get();
    objects_.push_back(std::move(body));
    ++made;
  }
  // Gives the body that stands for a particle: its own sphere, or the copy of the body it rides
  // on. Null means a fixed point, and also covers a particle whose body has no copy.
  auto bodyOf = [&](size_t i) -> btRigidBody* {
    if (spheres[i] != nullptr) return spheres[i];
    if (particles[i].on == nullptr) return nullptr;
    const auto it = copies_.find(particles[i].on);
    return it == copies_.end() ? nullptr : it->second;
  };
  // The bounds cope with an empty chain and with a list of links shorter than the chain.
  for (size_t i = 0; i + 1 < particles.size() && i < links.size(); ++i) {
    if (!links[i]) continue;
    btRigidBody* a = bodyOf(i);
    btRigidBody* b = bodyOf(i + 1);
    if (a == nullptr && b == nullptr) continue;  // both fixed, or both off the chain
    if (a != nullptr && a == b) continue;        // both on one body
    // For particles at y = 0 and y = -0.2 the joint sits at y = -0.1. Expressed in each body's own
    // frame, both pivots start at that one point, so the link begins with no gap.
    const btVector3 middle = (particles[i].position + particles[i + 1].position) * 0.5f;
    std::unique_ptr<btPoint2PointConstraint> link;
    if (a != nullptr && b != nullptr) {
      link = std::make_unique<btPoint2PointConstraint>(*a, *b, a->getWorldTransform().invXform(middle),
                                                       b->getWorldTransform().invXform(middle));
    } else {
      btRigidBody* one = a != nullptr ? a : b;
      // The one-body form fixes the other end where the pivot is now in the world, so the link
      // holds to the midpoint and not to the pin itself.
      link = std::make_unique<btPoint2PointConstraint>(*one, one->getWorldTransform().invXform(middle));
    }
    world_->addConstraint(link.get(), true);
    // links_ borrows the pointer for measuring gaps, while constraints_ owns the constraint.
    links_.push_back(link.get());
    constraints_.push_back(std::move(link));
  }
  const auto [first, last] = hangingRun(particles);
  if (last > first) {
    std::vector<RopePoint>& points = ropePoints_.emplace_back();
    for (size_t i = first; i <= last; ++i) {
      btRigidBody* on = bodyOf(i);
      // A point on a body is stored in that body's frame and follows it. A point without one stays
      // at its world position.
      points.push_back(on == nullptr ? RopePoint{nullptr, particles[i].position}
                                     : RopePoint{on, on->getWorldTransform().invXform(particles[i].position)});
    }
  }
  return made;
}

// Builds the hanging run as a single jointed body: the pin is the base and each free particle is a
// link on a ball joint. Returns the number of links, or 0 when the clone is not of the multibody
// kind or no unbroken run hangs from a pin.
int BulletClone::addArticulatedRope(const std::vector<ChainParticle>& particles, const std::vector<bool>& links,
                                    float damping) {
  if (multiBodyWorld_ == nullptr) return 0;
  const auto [first, last] = linkedHangingRun(particles, links);
  if (last <= first) return 0;
  // The end is tied only if the body it rides on has a copy in this world.
  const bool tied = particles[last].on != nullptr && copies_.count(particles[last].on) != 0;
  const size_t freeEnd = tied ? last : last + 1;  // one past the last free particle
  // For a tied run {0, 3} the free end is 3 and there are two links, particles 1 and 2. An untied
  // run {0, 2} also ends at 3 and gives the same two.
  const int count = static_cast<int>(freeEnd - first - 1);
  const btVector3 base = particles[first].position;

  ArticulatedRope rope;
  rope.basePosition = base;
  // A kinematic base, as the game's pin: it goes where it is put, its mass and inertia take no
  // part in the motion, and a move gives the links its velocity.
  rope.body = std::make_unique<btMultiBody>(count, 1.0f, btVector3(1, 1, 1), false, false);
  btMultiBody& mb = *rope.body;
  mb.setBasePos(base);
  mb.setWorldToBaseRot(btQuaternion::getIdentity());
  std::vector<RopePoint>& points = ropePoints_.emplace_back();
  // Index -1 is Bullet's number for the base, so the first point follows the pin.
  points.push_back(RopePoint{nullptr, btVector3(0, 0, 0), nullptr, -1, &mb});
  for (int k = 0; k < count; ++k) {
    const size_t i = first + 1 + static_cast<size_t>(k);
    const ChainParticle& p = particles[i];
    const btVector3 before = particles[i - 1].position;
    const btVector3 joint = (before + p.position) * 0.5f;
    // Used only to work out the inertia and dropped at the end of the pass, since the links carry
    // no shape.
    btSphereShape probe(p.radius);
    btVector3 inertia(0, 0, 0);
    probe.calculateLocalInertia(p.mass, inertia);
    // Every frame starts along the world's axes, so offsets are world vectors: from the parent's
    // centre (the particle before) to the joint, and from the joint to this particle.
    mb.setupSpherical(k, p.mass, inertia, k - 1, btQuaternion::getIdentity(), joint - before, p.position - joint, true);
  }
  // Sizes the joint storage, so it has to come after the last link is set up and before the body
  // joins a world.
  mb.finalizeMultiDof();
  mb.setLinearDamping(std::min(std::max(damping, 0.0f), 1.0f));
  mb.setAngularDamping(std::min(std::max(damping, 0.0f), 1.0f));
  mb.setHasSelfCollision(false);
  mb.setCanSleep(false);
  multiBodyWorld_->addMultiBody(&mb);
  shapes_.push_back(std::make_unique<btSphereShape>(particles[first].radius));
  rope.base = std::make_unique<btMultiBodyLinkCollider>(&mb, -1);
  rope.base->setCollisionShape(shapes_.back().get());
  btTransform at;
  at.setIdentity();
  at.setOrigin(base);
  rope.base->setWorldTransform(at);
  rope.base->setInterpolationWorldTransform(at);
  world_->addCollisionObject(rope.base.get(), kChainGroup, kChainMask);
  mb.setBaseCollider(rope.base.get());
  // Bullet keeps the kinematic flag on the base collider. That is why a collider is made and
  // attached first, although its mask keeps it out of all contacts.
  mb.setBaseDynamicType(btCollisionObject::CF_KINEMATIC_OBJECT);
  // The game's rope meets no solid, so the links have no colliders.
  for (int k = 0; k < count; ++k) points.push_back(RopePoint{nullptr, btVector3(0, 0, 0), nullptr, k, &mb});
  btAlignedObjectArray<btQuaternion> rotations;
  btAlignedObjectArray<btVector3> offsets;
  // Works out the world transforms of the links from the base and joints before the first step.
  // The two arrays are scratch space that the call needs.
  mb.forwardKinematics(rotations, offsets);
  if (tied) {
    btRigidBody* body = copies_.at(particles[last].on);
    const btVector3 joint = (particles[last - 1].position + particles[last].position) * 0.5f;
    rope.tiedTo = body;
    // The link's frame still lines up with the world's axes here, so a plain difference is already
    // a position in the link. The body may be turned, so its side goes through invXform().
    rope.tieInLink = joint - particles[last - 1].position;
    rope.tieInBody = body->getWorldTransform().invXform(joint);
    rope.tie = std::make_unique<btMultiBodyPoint2Point>(&mb, count - 1, body, rope.tieInLink, rope.tieInBody);
    multiBodyWorld_->addMultiBodyConstraint(rope.tie.get());
    // The tied body must stay awake to answer the pull of the rope.
    body->forceActivationState(DISABLE_DEACTIVATION);
    points.push_back(RopePoint{body, body->getWorldTransform().invXform(particles[last].position)});
  }
  // Moving the record leaves the multibody at its address on the heap, so the pointers held by the
  // points and the world remain valid.
  ropes_.push_back(std::move(rope));
  return count;
}

// Builds the hanging run as a soft body with one node per particle and a link between neighbours.
// It has the same conditions as the articulated rope, but needs a clone of the soft kind. Returns
// the number of free particles, without the pin and the tied node.
int BulletClone::addSoftRope(const std::vector<ChainParticle>& particles, const std::vector<bool>& links, float damping,
                             int iterations, float stepLength) {
  if (softWorld_ == nullptr) return 0;
  const auto [first, last] = linkedHangingRun(particles, links);
  if (last <= first) return 0;
  const bool tied = particles[last].on != nullptr && copies_.count(particles[last].on) != 0;
  const int nodes = static_cast<int>(last - first + 1);
  std::vector<btVector3> x;
  std::vector<btScalar> m;
  for (size_t i = first; i <= last; ++i) {
    x.push_back(particles[i].position);
    // A soft body treats mass 0 as immovable, which is what holds node 0 in place as the pin.
    m.push_back(isFree(particles[i]) ? particles[i].mass : 0.0f);
  }
  // With mass 0 the tied node would hang in space like a second pin. It borrows the mass of the
  // last free particle instead.
  if (tied) m.back() = particles[last - 1].mass;  // the anchor holds it to the body
  SoftRope rope;
  rope.basePosition = particles[first].position;
  rope.body = std::make_unique<btSoftBody>(&softWorld_->getWorldInfo(), nodes, x.data(), m.data());
  btSoftBody& sb = *rope.body;
  // Each link takes the present distance between its nodes as its rest length.
  for (int i = 1; i < nodes; ++i) sb.appendLink(i - 1, i);
  sb.m_materials[0]->m_kLST = 1.0f;
  sb.m_cfg.piterations = iterations;
  // The fraction of velocity lost per Bullet step, as the rope's damping loses it per second.
  sb.m_cfg.kDP = std::min(std::max(damping * stepLength / static_cast<float>(substeps_), 0.0f), 1.0f);
  sb.m_cfg.collisions = 0;
  sb.setActivationState(DISABLE_DEACTIVATION);
  softWorld_->addSoftBody(&sb, kChainGroup, kChainMask);
  std::vector<RopePoint>& points = ropePoints_.emplace_back();
  for (int i = 0; i < nodes; ++i) points.push_back(RopePoint{nullptr, btVector3(0, 0, 0), &sb, i});
  if (tied) {
    btRigidBody* body = copies_.at(particles[last].on);
    rope.tiedTo = body;
    rope.tieInBody = body->getWorldTransform().invXform(particles[last].position);
    // The anchor takes the node's current place on the body, the same point kept in tieInBody for
    // measuring the gap. The 1.0 gives it full influence.
    sb.appendAnchor(nodes - 1, body, true, 1.0f);
    body->forceActivationState(DISABLE_DEACTIVATION);
  }
  softRopes_.push_back(std::move(rope));
  // A tied run {0, 3} has four nodes; less the pin and the tied end, two are free.
  return nodes - 1 - (tied ? 1 : 0);
}

// Only notes where the pins of the articulated and soft ropes should go; step() moves them there.
// The offset is counted from where each rope was built, not from its last place, so giving the
// same offset twice moves nothing further.
void BulletClone::placeRopeBases(const btVector3& offset, const btVector3& velocity) {
  baseTarget_ = offset;
  baseVelocity_ = velocity;
}

// Puts the pins at an offset at once and records it as the current one.
void BulletClone::moveRopeBases(const btVector3& offset) {
  baseOffset_ = offset;
  for (SoftRope& rope : softRopes_) {
    btSoftBody::Node& pin = rope.body->m_nodes[0];
    pin.m_x = rope.basePosition + offset;
    // m_q is the node's previous position. Moving it along with m_x keeps the shift from being
    // taken for motion; the pin's velocity is the one set below.
    pin.m_q = pin.m_x;
    pin.m_v = baseVelocity_;
  }
  for (ArticulatedRope& rope : ropes_) {
    btTransform at;
    at.setIdentity();
    at.setOrigin(rope.basePosition + offset);
    // The collider and the multibody each hold a place for the base, so both are given the same
    // one.
    rope.base->setWorldTransform(at);
    rope.body->setBasePos(at.getOrigin());
    rope.body->setBaseVel(baseVelocity_);
  }
}

// Finds where a rope point is now. Links and soft nodes are tried first, because their points
// carry a null body and would otherwise be read as fixed places.
btVector3 BulletClone::placeOf(const RopePoint& p) const {
  if (p.link != nullptr) return p.link->localPosToWorld(p.node, btVector3(0, 0, 0));
  if (p.soft != nullptr) return p.soft->m_nodes[p.node].m_x;
  return p.on != nullptr ? p.on->getWorldTransform() * p.local : p.local;
}

float BulletClone::ropeLength() const {
  float length = 0.0f;
  for (const std::vector<RopePoint>& points : ropePoints_) {
    for (size_t i = 1; i < points.size(); ++i) length += (placeOf(points[i]) - placeOf(points[i - 1])).length();
  }
  return length;
}

// Advances the clone by dt in substeps_ equal steps. With dt = 0.02 and four substeps, each is
// 0.005 long and a moved pin covers a quarter of its way before each one.
void BulletClone::step(float dt) {
  const float h = dt / static_cast<float>(substeps_);
  // A copy, because moveRopeBases() overwrites baseOffset_ in the loop and every fraction must be
  // measured from the same start.
  const btVector3 from = baseOffset_;
  const bool moving = baseTarget_ != from;
  for (int i = 0; i < substeps_; ++i) {
    // A moved pin goes to its new place over the substeps, as a dragged one does.
    if (moving) moveRopeBases(from.lerp(baseTarget_, static_cast<float>(i + 1) / static_cast<float>(substeps_)));
    // With 0 as the maximum of substeps Bullet takes a single step of exactly h, with no leftover
    // time carried to the next call.
    world_->stepSimulation(h, 0, h);
  }
}

// Gives the largest error over all ropes: pivots that have drifted apart, a base away from its
// pin, a tie that has slipped or a link that has stretched. The result is 0 when there are no
// ropes.
float BulletClone::widestChainGap() const {
  float widest = 0.0f;
  for (const btPoint2PointConstraint* link : links_) {
    const btVector3 a = link->getRigidBodyA().getWorldTransform() * link->getPivotInA();
    // For a link with one body, B is the fixed body and this pivot is the world point the link
    // holds to.
    const btVector3 b = link->getRigidBodyB().getWorldTransform() * link->getPivotInB();
    widest = std::max(widest, static_cast<float>((a - b).length()));
  }
  for (const ArticulatedRope& rope : ropes_) {
    // The base behind the pin it should be at.
    widest = std::max(widest, static_cast<float>((rope.body->getBasePos() - (rope.basePosition + baseOffset_)).length()));
    if (rope.tiedTo == nullptr) continue;
    const btVector3 a = rope.body->localPosToWorld(rope.body->getNumLinks() - 1, rope.tieInLink);
    const btVector3 b = rope.tiedTo->getWorldTransform() * rope.tieInBody;
    widest = std::max(widest, static_cast<float>((a - b).length()));
  }
  // A soft rope's links have no two ends to come apart: how much longer than at rest they are.
  for (const SoftRope& rope : softRopes_) {
    for (int i = 0; i < rope.body->m_links.size(); ++i) {
      const btSoftBody::Link& l = rope.body->m_links[i];
      // A link shorter than at rest gives a negative value, which cannot lower the maximum.
      widest = std::max(widest, static_cast<float>((l.m_n[0]->m_x - l.m_n[1]->m_x).length() - l.m_rl));
    }
    if (rope.tiedTo != nullptr) {
      const btVector3 b = rope.tiedTo->getWorldTransform() * rope.tieInBody;
      widest = std::max(widest, static_cast<float>((rope.body->m_nodes[rope.body->m_nodes.size() - 1].m_x - b).length()));
    }
  }
  return widest;
}

// Takes everything out of the world while the world and the objects still exist, since Bullet
// holds raw pointers to them. Ties go before the multibodies they act on, and constraints before
// their bodies.
BulletClone::~BulletClone() {
  for (SoftRope& rope : softRopes_) softWorld_->removeSoftBody(rope.body.get());
  for (ArticulatedRope& rope : ropes_) {
    if (rope.tie) multiBodyWorld_->removeMultiBodyConstraint(rope.tie.get());
    world_->removeCollisionObject(rope.base.get());
    multiBodyWorld_->removeMultiBody(rope.body.get());
  }
  for (auto& c : constraints_) world_->removeConstraint(c.get());
  // Covers rigid bodies as well, since Bullet's dynamics world recognises them in this call and
  // removes them as such.
  for (auto& o : objects_) world_->removeCollisionObject(o.get());
}
