#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

class btMultiBody;
class btMultiBodyConstraint;
class btMultiBodyDynamicsWorld;
class btMultiBodyLinkCollider;
class btSoftBody;
class btSoftRigidDynamicsWorld;

/// A plain Bullet world holding copies of another world's bodies, trigger objects and joints
/// (same shapes, masses, inertia, poses, velocities, materials, flags and filters; same solver
/// settings), stepped with Bullet's own step and nothing around it.
class BulletClone {
 public:
  enum class Kind {
    /// btDiscreteDynamicsWorld with the sequential impulse solver (what the source world is).
    Rigid,
    /// btMultiBodyDynamicsWorld with its multibody solver: the same rigid bodies and joints, and
    /// room for Featherstone chains (addArticulatedRope).
    MultiBody,
    /// btSoftRigidDynamicsWorld: the same rigid bodies and joints, and room for soft-body ropes
    /// (addSoftRope).
    SoftRigid,
  };
  explicit BulletClone(btDiscreteDynamicsWorld& source, Kind kind = Kind::Rigid);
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
  /// Like the game's rope, the spheres meet no solid. Returns the spheres made.
  int addChain(const std::vector<ChainParticle>& particles, const std::vector<bool>& links, float damping);

  /// Adds a rope as one articulated body (Kind::MultiBody only): its first fixed particle is the
  /// kinematic base (placeRopeBases moves it), each free particle after it a sphere link on a
  /// spherical joint at the middle of the element before it, so the chain's length holds by
  /// construction. The first particle after the free run that rides on a body is tied to that
  /// body's copy by a point-to-point constraint at the middle of the element between. Like the
  /// game's rope, the links meet no solid. Returns the links made (0: no fixed particle followed by free ones, or a torn
  /// element in the run).
  int addArticulatedRope(const std::vector<ChainParticle>& particles, const std::vector<bool>& links, float damping);
  /// Adds a rope as a soft body (Kind::SoftRigid only): a node per particle of the hanging run,
  /// the fixed one of mass 0, a link per element, the node riding on a body anchored to that
  /// body's copy; `iterations` position passes per step hold its links. Its damping is set for
  /// steps of `stepLength` made of substeps(): call setSubsteps() first. Like the game's rope, the
  /// nodes meet no solid. Returns the free nodes made (0: no fixed particle followed by free ones,
  /// or a torn element in the run).
  int addSoftRope(const std::vector<ChainParticle>& particles, const std::vector<bool>& links, float damping,
                  int iterations, float stepLength);
  /// Moves the ropes' pins (an articulated rope's kinematic base, a soft rope's fixed node) by
  /// `offset` from where they were made, over the next step's substeps, at `velocity` (a pin
  /// dragged along its track).
  void placeRopeBases(const btVector3& offset, const btVector3& velocity);

  /// The widest gap between the two ends of a chain link, or of an articulated rope's tie to its
  /// body, now (m): how far Bullet lets the rope come apart.
  float widestChainGap() const;
  /// The ropes' length now, summed over the chain links or articulated joints and the ties to
  /// bodies (m): pin to body along the rope, as long as its rest length while it holds.
  float ropeLength() const;

  /// Bullet's step, out of line so that callgrind can count it alone: `substeps` steps of
  /// dt / substeps each.
  void step(float dt);
  /// How many steps step() makes (1 to begin with).
  void setSubsteps(int substeps) { substeps_ = substeps < 1 ? 1 : substeps; }
  int substeps() const { return substeps_; }
  btDiscreteDynamicsWorld& world() { return *world_; }
  int bodies() const { return bodies_; }
  int joints() const { return static_cast<int>(constraints_.size()); }

 private:
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btMultiBodyDynamicsWorld* multiBodyWorld_ = nullptr;  ///< world_ when Kind::MultiBody
  btSoftRigidDynamicsWorld* softWorld_ = nullptr;       ///< world_ when Kind::SoftRigid
  struct SoftRope {
    std::unique_ptr<btSoftBody> body;
    btVector3 basePosition{0, 0, 0};
    btRigidBody* tiedTo = nullptr;
    btVector3 tieInBody{0, 0, 0};
  };
  std::vector<SoftRope> softRopes_;

  struct ArticulatedRope {
    std::unique_ptr<btMultiBody> body;
    std::unique_ptr<btMultiBodyLinkCollider> base;  ///< drives the kinematic base
    std::unique_ptr<btMultiBodyConstraint> tie;
    btRigidBody* tiedTo = nullptr;
    btVector3 tieInLink{0, 0, 0};
    btVector3 tieInBody{0, 0, 0};
    btVector3 basePosition{0, 0, 0};
  };
  std::vector<ArticulatedRope> ropes_;
  /// Where a rope's particle is now: on a body (at `local` in its frame), a fixed point (`local`),
  /// a soft rope's node or an articulated rope's link (-1: its base).
  struct RopePoint {
    const btCollisionObject* on = nullptr;
    btVector3 local{0, 0, 0};
    const btSoftBody* soft = nullptr;  ///< with `node`: a soft rope's node
    int node = 0;
    const btMultiBody* link = nullptr;  ///< with `node`: the centre of an articulated rope's link
  };
  btVector3 placeOf(const RopePoint& p) const;
  /// Per rope, its particles from the fixed end to the first one on a body.
  std::vector<std::vector<RopePoint>> ropePoints_;
  /// Places the pins at `offset` now.
  void moveRopeBases(const btVector3& offset);
  btVector3 baseOffset_{0, 0, 0};
  btVector3 baseTarget_{0, 0, 0};
  btVector3 baseVelocity_{0, 0, 0};
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
  std::unordered_map<const btCollisionObject*, btRigidBody*> copies_;
  std::vector<btPoint2PointConstraint*> links_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  int bodies_ = 0;
  int substeps_ = 1;
};
