#pragma once

#include <memory>
#include <unordered_map>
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

  /// One particle of a rope to build as a chain: free (a sphere of its own), fixed where it is,
  /// or riding on a body of the source world (at its place on that body).
  struct ChainParticle {
    btVector3 position;
    float mass = 0.0f;  ///< kg, for a free particle
    float radius = 0.05f;
    bool fixed = false;
    const btCollisionObject* on = nullptr;  ///< the source body it rides on
  };
  /// Adds a rope as Bullet would have it: a sphere per free particle, joined to its neighbours
  /// by point-to-point constraints at the middle of each element (links[i] joins particles i and
  /// i+1; false: torn), fixed particles pinned to the world, held ones to their body's copy.
  /// The spheres collide with the world but not with each other. Returns the spheres made.
  int addChain(const std::vector<ChainParticle>& particles, const std::vector<bool>& links, float damping);

  /// The widest gap between the two ends of a chain link now (m): how far Bullet lets the chain
  /// come apart.
  float widestChainGap() const;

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
  std::unordered_map<const btCollisionObject*, btRigidBody*> copies_;
  std::vector<btPoint2PointConstraint*> links_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  int bodies_ = 0;
};
