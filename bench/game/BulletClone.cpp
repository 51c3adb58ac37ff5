#include "BulletClone.h"

#include <algorithm>
#include <unordered_map>

namespace {

btVector3 inverted(const btVector3& v) {
  return btVector3(v.x() != 0 ? 1 / v.x() : 0, v.y() != 0 ? 1 / v.y() : 0, v.z() != 0 ? 1 / v.z() : 0);
}

}  // namespace

BulletClone::BulletClone(btDiscreteDynamicsWorld& source) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(source.getGravity());
  world_->getSolverInfo() = source.getSolverInfo();
  world_->setForceUpdateAllAabbs(source.getForceUpdateAllAabbs());

  std::unordered_map<const btCollisionObject*, btRigidBody*>& copies = copies_;
  const btCollisionObjectArray& all = source.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    const btCollisionObject* o = all[i];
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
    const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
    if (const btRigidBody* rb = btRigidBody::upcast(o)) {
      const float mass = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 0.0f;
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
      copy->setCollisionFlags(rb->getCollisionFlags());
      copy->setFlags(rb->getFlags());
      copy->setInterpolationWorldTransform(rb->getInterpolationWorldTransform());
      copy->setLinearVelocity(rb->getLinearVelocity());
      copy->setAngularVelocity(rb->getAngularVelocity());
      copy->setLinearFactor(rb->getLinearFactor());
      copy->setAngularFactor(rb->getAngularFactor());
      copy->setContactProcessingThreshold(rb->getContactProcessingThreshold());
      copy->forceActivationState(rb->getActivationState());
      copy->setDeactivationTime(rb->getDeactivationTime());
      world_->addRigidBody(copy.get(), group, mask);
      copy->setGravity(rb->getGravity());
      copies[o] = copy.get();
      objects_.push_back(std::move(copy));
      ++bodies_;
    } else {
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
    const bool fixedB = copies.find(&c->getRigidBodyB()) == copies.end();
    btRigidBody& b = fixedB ? btTypedConstraint::getFixedBody() : *copies.at(&c->getRigidBodyB());
    std::unique_ptr<btTypedConstraint> copy;
    if (c->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
      auto* h = static_cast<btHingeConstraint*>(c);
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
      continue;
    }
    // The source's bodies refuse to collide with what they are jointed to when it said so.
    bool noCollision = false;
    for (int k = 0; k < c->getRigidBodyA().getNumConstraintRefs(); ++k) {
      noCollision = noCollision || c->getRigidBodyA().getConstraintRef(k) == c;
    }
    world_->addConstraint(copy.get(), noCollision);
    constraints_.push_back(std::move(copy));
  }
}

int BulletClone::addChain(const std::vector<ChainParticle>& particles, const std::vector<bool>& links, float damping) {
  // A group of its own, which the spheres leave out of their mask: no sphere meets another.
  constexpr int kChainGroup = 1 << 14;
  std::vector<btRigidBody*> spheres(particles.size(), nullptr);
  int made = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    const ChainParticle& p = particles[i];
    if (p.fixed || p.on != nullptr || !(p.mass > 0.0f)) continue;
    shapes_.push_back(std::make_unique<btSphereShape>(p.radius));
    btVector3 inertia(0, 0, 0);
    shapes_.back()->calculateLocalInertia(p.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, shapes_.back().get(), inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(p.position);
    info.m_linearDamping = std::min(std::max(damping, 0.0f), 1.0f);
    auto body = std::make_unique<btRigidBody>(info);
    body->forceActivationState(DISABLE_DEACTIVATION);
    world_->addRigidBody(body.get(), kChainGroup, btBroadphaseProxy::AllFilter & ~kChainGroup);
    spheres[i] = body.get();
    objects_.push_back(std::move(body));
    ++made;
  }
  auto bodyOf = [&](size_t i) -> btRigidBody* {
    if (spheres[i] != nullptr) return spheres[i];
    if (particles[i].on == nullptr) return nullptr;
    const auto it = copies_.find(particles[i].on);
    return it == copies_.end() ? nullptr : it->second;
  };
  for (size_t i = 0; i + 1 < particles.size() && i < links.size(); ++i) {
    if (!links[i]) continue;
    btRigidBody* a = bodyOf(i);
    btRigidBody* b = bodyOf(i + 1);
    if (a == nullptr && b == nullptr) continue;  // both fixed, or both off the chain
    if (a != nullptr && a == b) continue;        // both on one body
    const btVector3 middle = (particles[i].position + particles[i + 1].position) * 0.5f;
    std::unique_ptr<btPoint2PointConstraint> link;
    if (a != nullptr && b != nullptr) {
      link = std::make_unique<btPoint2PointConstraint>(*a, *b, a->getWorldTransform().invXform(middle),
                                                       b->getWorldTransform().invXform(middle));
    } else {
      btRigidBody* one = a != nullptr ? a : b;
      link = std::make_unique<btPoint2PointConstraint>(*one, one->getWorldTransform().invXform(middle));
    }
    world_->addConstraint(link.get(), true);
    links_.push_back(link.get());
    constraints_.push_back(std::move(link));
  }
  return made;
}

float BulletClone::widestChainGap() const {
  float widest = 0.0f;
  for (const btPoint2PointConstraint* link : links_) {
    const btVector3 a = link->getRigidBodyA().getWorldTransform() * link->getPivotInA();
    const btVector3 b = link->getRigidBodyB().getWorldTransform() * link->getPivotInB();
    widest = std::max(widest, static_cast<float>((a - b).length()));
  }
  return widest;
}

BulletClone::~BulletClone() {
  for (auto& c : constraints_) world_->removeConstraint(c.get());
  for (auto& o : objects_) world_->removeCollisionObject(o.get());
}
