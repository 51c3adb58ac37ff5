#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::toBt;

namespace {

template <class Id>
void logStale(const char* op, const char* what, Id id) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "PhysicsWorld::%s: %s handle (index %u, generation %u) is %s", op, what, id.index,
                id.generation, id.isNull() ? "null" : "stale");
  Log::warning(buf);
}

// Contact manifolds (and collision algorithms) held ready in Bullet's pools.
constexpr int kManifoldPool = 1024;

}  // namespace

PhysicsWorld::Impl::Impl(const WorldSettings& s) : settings(s) {
  // Bullet's default pools hold 4,096 contact manifolds and as many collision algorithms (about
  // 4 MB, all written when the world is made); a world of a few dozen bodies needs a few hundred
  // at most, and Bullet takes more from the heap should it ever run out.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kManifoldPool;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(toBt(settings.gravity));
  world->getSolverInfo().m_numIterations = settings.solverIterations;
  // Static bounds change only when code moves a static body, which updates them itself; Bullet
  // would otherwise recompute every static collider's bounds in every step.
  world->setForceUpdateAllAabbs(false);
  emptyShape = std::make_unique<btEmptyShape>();
  // Room for more bodies and shapes than a level has (its static colliders included), so that
  // one made during play (a collider switched on) does not grow the lists.
  constexpr std::size_t kBodyRoom = 256;
  constexpr std::size_t kShapeRoom = 512;
  bodies.reserve(kBodyRoom);
  shapes.reserve(kShapeRoom);
  constexpr std::size_t kNewBodies = 64;
  constexpr std::size_t kShapesPerBody = 4;
  bodies.makeSpares(kNewBodies, [](BodyRecord& b) {
    b.shapes.reserve(kShapesPerBody);
    b.solidChildren.reserve(kShapesPerBody);
  });
  startMotion.reserve(kBodyRoom);
  orderScratch.reserve(kBodyRoom);
  prewarm();
}

void PhysicsWorld::Impl::prewarm() {
  // Bullet's arrays (overlapping pairs, manifolds, islands, solver pools) grow to the largest step
  // they have seen and keep that size. One step of a heap of touching, jointed boxes grows them
  // well past what a level needs, so that play does not allocate; then the world is as new again.
  constexpr int kSide = 4;
  constexpr int kLayers = 3;
  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia;
  box.calculateLocalInertia(1.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> heap;
  std::vector<std::unique_ptr<btTypedConstraint>> links;
  heap.reserve(kSide * kSide * kLayers);
  for (int i = 0; i < kSide * kSide * kLayers; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(0.95f * static_cast<float>(i % kSide),
                                                   0.95f * static_cast<float>(i / (kSide * kSide)),
                                                   0.95f * static_cast<float>((i / kSide) % kSide)));
    heap.push_back(std::make_unique<btRigidBody>(info));
    heap.back()->forceActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(heap.back().get());
    if (i > 0 && i % 2 == 0) {
      links.push_back(std::make_unique<btPoint2PointConstraint>(*heap[static_cast<size_t>(i - 1)], *heap.back(),
                                                                btVector3(0.5f, 0, 0), btVector3(-0.5f, 0, 0)));
      world->addConstraint(links.back().get());
    }
  }
  world->stepSimulation(0.02f, 0, 0.02f);
  // The objects shapes bring (the shape itself, a trigger's own object), as many of each as a
  // level could hold at once, made and freed so that Bullet's block pool has them before play.
  {
    constexpr int kShapesOfAKind = 128;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    shapes.reserve(4 * kShapesOfAKind);
    objects.reserve(kShapesOfAKind);
    for (int i = 0; i < kShapesOfAKind; ++i) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
      shapes.push_back(std::make_unique<btSphereShape>(0.5f));
      shapes.push_back(std::make_unique<btCapsuleShape>(0.5f, 1.0f));
      shapes.push_back(std::make_unique<btCompoundShape>(false, 2));
      objects.push_back(std::make_unique<btCollisionObject>());
    }
  }
  for (auto& c : links) world->removeConstraint(c.get());
  for (auto& b : heap) world->removeRigidBody(b.get());
  // The broadphase starts over (ids, stages, trees) and the solver forgets its seed, so a world
  // steps exactly as one that never saw the heap.
  broadphase->resetPool(dispatcher.get());
  solver->reset();
  keepTreeStacks();
}

void PhysicsWorld::Impl::sizeScratch() {
  startMotion.resize(bodies.capacity());
  orderScratch.reserve(std::max(bodies.capacity(), joints.capacity()));
}

void PhysicsWorld::Impl::keepTreeStacks() {
  // Deep enough for the trees of any level; a deeper walk grows the tree's own stack as before.
  constexpr int kTreeStackRoom = 512;
  for (int i = 0; i < 2; ++i) {
    treeStacks[i].resize(kTreeStackRoom);
    broadphase->m_sets[i].m_stkStack.initializeFromBuffer(treeStacks[i].data(), 0, kTreeStackRoom);
  }
}

PhysicsWorld::Impl::~Impl() {
  // The trees must not keep pointing at treeStacks, which goes first.
  for (btDbvt& tree : broadphase->m_sets) tree.m_stkStack.clear();
  joints.forEach([&](std::uint32_t, JointRecord& j) { world->removeConstraint(j.constraint.get()); });
  bodies.forEach([&](std::uint32_t, BodyRecord& b) {
    removeTriggerObjects(b);
    world->removeRigidBody(b.rigid.get());
  });
}

PhysicsWorld::Impl::BodyRecord* PhysicsWorld::Impl::findBody(BodyId id, const char* op) {
  BodyRecord* b = bodies.find(id);
  if (!b) logStale(op, "body", id);
  return b;
}

const PhysicsWorld::Impl::BodyRecord* PhysicsWorld::Impl::findBody(BodyId id, const char* op) const {
  const BodyRecord* b = bodies.find(id);
  if (!b) logStale(op, "body", id);
  return b;
}

PhysicsWorld::Impl::ShapeRecord* PhysicsWorld::Impl::findShape(ShapeId id, const char* op) {
  ShapeRecord* s = shapes.find(id);
  if (!s) logStale(op, "shape", id);
  return s;
}

const PhysicsWorld::Impl::ShapeRecord* PhysicsWorld::Impl::findShape(ShapeId id, const char* op) const {
  const ShapeRecord* s = shapes.find(id);
  if (!s) logStale(op, "shape", id);
  return s;
}

PhysicsWorld::Impl::JointRecord* PhysicsWorld::Impl::findJoint(JointId id, const char* op) {
  JointRecord* j = joints.find(id);
  if (!j) logStale(op, "joint", id);
  return j;
}

PhysicsWorld::PhysicsWorld(const WorldSettings& settings) {
  WorldSettings s = settings;
  if (s.solverIterations < 1) {
    Log::error("PhysicsWorld: solverIterations " + std::to_string(s.solverIterations) + " must be >= 1; using 10");
    s.solverIterations = 10;
  }
  if (!std::isfinite(s.contactOffset) || s.contactOffset < 0.0f) {
    Log::error("PhysicsWorld: contactOffset " + std::to_string(s.contactOffset) + " must be >= 0; using 0.01");
    s.contactOffset = 0.01f;
  }
  if (!std::isfinite(s.gravity.x) || !std::isfinite(s.gravity.y) || !std::isfinite(s.gravity.z)) {
    Log::error("PhysicsWorld: gravity must be finite; using (0, -9.81, 0)");
    s.gravity = glm::vec3(0.0f, -9.81f, 0.0f);
  }
  impl_ = std::make_unique<Impl>(s);
}

PhysicsWorld::~PhysicsWorld() = default;

const WorldSettings& PhysicsWorld::settings() const { return impl_->settings; }

std::span<const ContactEvent> PhysicsWorld::events() const { return impl_->contacts.events(); }

std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return *impl_->world; }

void PhysicsWorld::Impl::wakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
  if (!settings.allowSleep) return;
  bodies.forEach([&](std::uint32_t, BodyRecord& b) {
    if (b.type != BodyType::Dynamic || b.rigid->isActive()) return;
    btVector3 bmin, bmax;
    b.rigid->getAabb(bmin, bmax);
    const btVector3 slop(settings.contactOffset, settings.contactOffset, settings.contactOffset);
    if (TestAabbAgainstAabb2(aabbMin - slop, aabbMax + slop, bmin, bmax)) b.rigid->activate(true);
  });
}

void PhysicsWorld::Impl::wakeAroundBody(const BodyRecord& b) {
  if (!settings.allowSleep) return;
  btVector3 bmin, bmax;
  b.rigid->getAabb(bmin, bmax);
  wakeAround(bmin, bmax);
  for (std::uint32_t s : b.shapes) {
    const ShapeRecord& rec = shapes.at(s);
    if (!rec.triggerObject) continue;
    rec.shape->getAabb(rec.triggerObject->getWorldTransform(), bmin, bmax);
    wakeAround(bmin, bmax);
  }
}

}  // namespace engine
