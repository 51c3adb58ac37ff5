#include "BulletClone.h"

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

  std::unordered_map<const btCollisionObject*, btRigidBody*> copies;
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

BulletClone::~BulletClone() {
  for (auto& c : constraints_) world_->removeConstraint(c.get());
  for (auto& o : objects_) world_->removeCollisionObject(o.get());
}
