#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

/// The benchmark's level built on Bullet directly, with the same shapes, masses, frames, filters
/// and world settings the bridge uses, and stepped the same way: the reference that the bridge's
/// overhead is measured against.
class RawBulletScene {
 public:
  /// crossedBlades: each saw is a compound of two blades instead of one square blade.
  explicit RawBulletScene(bool crossedBlades = false);
  ~RawBulletScene();
  RawBulletScene(const RawBulletScene&) = delete;
  RawBulletScene& operator=(const RawBulletScene&) = delete;

  /// Moves the saws, then one fixed step.
  void step();
  btDiscreteDynamicsWorld& world() { return *world_; }

 private:
  btRigidBody* addBody(float mass, btCollisionShape* shape, const btTransform& t, int group, int mask, int flags);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
  btRigidBody* saws_[2] = {nullptr, nullptr};
  btTransform sawPrincipal_[2];
  long steps_ = 0;
};
