// The game's own physics step (components included: transforms pushed to the bodies, poses
// written back, reports delivered) on a real level's world, against Bullet's bare step on copies
// of the same bodies and joints. Both start from the same moment of the level (the character
// hanging on the home screen; no rope solver runs in either) and run the same number of steps.
// They do not stay in the same motion: the game's reports reach its behaviours, which react (a
// part touching a zone, a trap), while the copy only falls and settles, so the two timings are of
// the same bodies, not of the same steps. bench/physics/frame_split.sh measures Bullet's share of
// the very same steps of a real autoplay instead. A whole headless frame is measured beside them.
//
// The game's world has a rope, which Bullet alone does not simulate. So the game's step with its
// rope (the rope step, then the physics step) is also measured against Bullet with that rope
// built the way Bullet would have one: a sphere per free particle (same masses, radii, places),
// point-to-point constraints at the middle of each element, the held ends pinned to the world or
// to the copy of the body they ride on (a chain of the same length, mass and element count).
// Bullet's iterative solver does not hold such a chain under the character (light links, a heavy
// load): gap_m tells how far its widest link has come apart by the end, so that figure is the
// cost of Bullet trying, not of a rope that works.
#include <benchmark/benchmark.h>

#include "BulletClone.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeSolver.h"
#include "engine/rope/RopeSystem.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace {

constexpr int kSteps = 2000;  // 40 s of game time

struct Level {
  engine::MemoryPrefsStore prefs;
  std::unique_ptr<app::Runtime> runtime;
  engine::PhysicsSystem* physics = nullptr;

  explicit Level(int level) {
    engine::Log::setConsoleLevel(engine::LogLevel::Error);
    prefs.setInt("LEVEL1", level);
    app::RuntimeConfig config;
    config.assetsDir = SNIPDROP_ASSETS_DIR;
    config.prefs = &prefs;
    runtime = std::make_unique<app::Runtime>(config);
    runtime->loadScene("Scenes/Main");
    for (int i = 0; i < 120; ++i) runtime->frame(1.0 / 60.0);
    physics = engine::PhysicsSystem::of(runtime->world());
  }
};

void BM_GamePhysicsStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (auto _ : state) level.physics->fixedStep(level.runtime->world(), 0.02f);
  state.counters["bodies"] = static_cast<double>(level.physics->physics().bodyCount());
}

void BM_RawBulletStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  BulletClone raw(level.physics->physics().bulletWorld());
  for (auto _ : state) raw.step(0.02f);
  state.counters["bodies"] = raw.bodies();
  state.counters["joints"] = raw.joints();
}

void BM_GameStepWithRope(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  engine::World& world = level.runtime->world();
  engine::RopeSystem* ropes = world.system<engine::RopeSystem>();
  if (ropes == nullptr) {
    state.SkipWithError("the level has no rope system");
    return;
  }
  for (auto _ : state) {
    ropes->fixedStep(world, 0.02f);
    level.physics->fixedStep(world, 0.02f);
  }
}

// The source body a dynamic tie rides on, in Bullet's world (bodies carry their id's index).
const btCollisionObject* bulletBodyOf(engine::PhysicsSystem& physics, const engine::Rigidbody* rb) {
  if (rb == nullptr || rb->body().isNull()) return nullptr;
  const btCollisionObjectArray& all = physics.physics().bulletWorld().getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    if (btRigidBody::upcast(all[i]) != nullptr && all[i]->getUserIndex() == static_cast<int>(rb->body().index)) return all[i];
  }
  return nullptr;
}

void BM_RawBulletStepWithRopeChain(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  BulletClone raw(level.physics->physics().bulletWorld());
  int spheres = 0;
  int elements = 0;
  for (engine::Rope* rope : level.runtime->world().findAll<engine::Rope>()) {
    const engine::RopeSimulation* sim = rope->simulation();
    if (sim == nullptr || sim->world() == nullptr) continue;
    std::vector<BulletClone::ChainParticle> chain(sim->particleCount());
    for (size_t i = 0; i < chain.size(); ++i) {
      const engine::RopeParticle& p = sim->particles()[i];
      chain[i].position = btVector3(p.position.x, p.position.y, p.position.z);
      chain[i].radius = p.radius;
      chain[i].fixed = !(p.inverseMass > 0.0f);
      chain[i].mass = chain[i].fixed ? 0.0f : 1.0f / p.inverseMass;
    }
    for (size_t t = 0; t < sim->tieCount(); ++t) {
      const engine::RopeTie& tie = sim->tie(t);
      const btCollisionObject* on =
          tie.kind() == engine::RopeTieKind::Dynamic
              ? bulletBodyOf(*level.physics, dynamic_cast<const engine::Rigidbody*>(tie.body()))
              : nullptr;
      for (int index : tie.particles()) {
        BulletClone::ChainParticle& c = chain[static_cast<size_t>(index)];
        if (tie.kind() == engine::RopeTieKind::Static) c.fixed = true;
        if (on != nullptr) c.on = on;
      }
    }
    std::vector<bool> links(sim->elementCount(), false);
    for (const engine::RopeElement& e : sim->elements()) {
      if (!e.torn && e.second == e.first + 1) links[static_cast<size_t>(e.first)] = true;
      elements += e.torn ? 0 : 1;
    }
    const engine::RopeSolver* solver = nullptr;
    for (engine::RopeSolver* s : level.runtime->world().findAll<engine::RopeSolver>()) {
      if (&s->ropeWorld() == sim->world()) solver = s;
    }
    spheres += raw.addChain(chain, links, solver != nullptr ? solver->settings().damping : 0.0f);
  }
  if (spheres == 0) {
    state.SkipWithError("the level has no rope to build as a chain");
    return;
  }
  for (auto _ : state) raw.step(0.02f);
  state.counters["bodies"] = raw.bodies();
  // How far the widest link is apart at the end (m; an element is about 0.1 m long).
  state.counters["gap_m"] = raw.widestChainGap();
  state.counters["spheres"] = spheres;
  state.counters["elements"] = elements;
}

// A whole 60 Hz frame (five physics steps every six frames): behaviours, rope, physics, tweens.
void BM_GameHeadlessFrame(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (auto _ : state) level.runtime->frame(1.0 / 60.0);
}

// Interleaved, so a busy machine weighs on all of them alike.
BENCHMARK(BM_GamePhysicsStep)->Arg(1)->Arg(13)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStep)->Arg(1)->Arg(13)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameStepWithRope)->Arg(1)->Arg(13)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStepWithRopeChain)->Arg(1)->Arg(13)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameHeadlessFrame)->Arg(1)->Arg(13)->Iterations(kSteps * 6 / 5)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
