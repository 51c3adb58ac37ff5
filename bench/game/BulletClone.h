#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

/// A plain Bullet world holding copies of another world's bodies, trigger objects and joints
/// (same shapes, masses, inertia, poses, velocities, materials, flags and filters; same solver
/// settings), stepped with Bullet's own step and nothing around it.
class BulletClone {
 public:
  explicit BulletClone(btDiscreteDynamicsWorld& source);
  ~BulletClone();
  BulletClone(const BulletClone&) = delete;
  BulletClone& operator=(const BulletClone&) = delete;

  void step(float dt) { world_->stepSimulation(dt, 0, dt); }
  btDiscreteDynamicsWorld& world() { return *world_; }
  int bodies() const { return bodies_; }
  int joints() const { return static_cast<int>(constraints_.size()); }

 private:
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
  int bodies_ = 0;
};
