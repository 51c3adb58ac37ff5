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
// built the ways Bullet would have one, from the same particles (masses, radii, places), the pin
// end fixed and the character's end tied to the copy of the character's body:
//  - a chain: a sphere per free particle, point-to-point constraints at the middle of each
//    element, in the plain world;
//  - articulated: one Featherstone multibody on spherical joints in Bullet's multibody world, so
//    its own links cannot part; a multibody point-to-point constraint ties it to the body;
//  - soft: a soft-body rope of a node per particle, anchored to the body, N position passes.
// Each is checked first over 10 s of hanging or of a drag (gap_m, the widest joint, link or tie
// gap; longest and shortest, the rope's length against its start). At Bullet's one 20 ms step
// none holds the 0.02 kg links under the 11.4 kg character; the soft rope does, within 3%, from 16
// substeps with 20 passes; the chain and the articulated rope come apart under a drag however
// finely stepped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// The level's ropes as Bullet would be given them: each particle where it is, free, fixed (held
// by a static tie: the pin) or riding on the copy of the body a dynamic tie holds it on.
struct RopeCopy {
  std::vector<BulletClone::ChainParticle> particles;
  std::vector<bool> links;
  float damping = 0.0f;
  int elements = 0;
};

std::vector<RopeCopy> ropesOf(Level& level) {
  std::vector<RopeCopy> out;
  for (engine::Rope* rope : level.runtime->world().findAll<engine::Rope>()) {
    const engine::RopeSimulation* sim = rope->simulation();
    if (sim == nullptr || sim->world() == nullptr) continue;
    RopeCopy& copy = out.emplace_back();
    std::vector<BulletClone::ChainParticle>& chain = copy.particles;
    chain.resize(sim->particleCount());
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
    copy.links.assign(sim->elementCount(), false);
    for (const engine::RopeElement& e : sim->elements()) {
      if (!e.torn && e.second == e.first + 1) copy.links[static_cast<size_t>(e.first)] = true;
      copy.elements += e.torn ? 0 : 1;
    }
    for (engine::RopeSolver* s : level.runtime->world().findAll<engine::RopeSolver>()) {
      if (&s->ropeWorld() == sim->world()) copy.damping = s->settings().damping;
    }
  }
  return out;
}

enum class RopeBuild { None, Chain, Articulated, Soft };

// Bullet's world of the level, with its ropes built as asked; `made` counts the spheres or links.
// A soft rope makes `iterations` position passes per step; Bullet's step is made of `substeps`.
std::unique_ptr<BulletClone> floorOf(Level& level, RopeBuild build, int& made, int& elements, int iterations = 1,
                                     int substeps = 1) {
  auto raw = std::make_unique<BulletClone>(level.physics->physics().bulletWorld(),
                                           build == RopeBuild::Articulated ? BulletClone::Kind::MultiBody
                                           : build == RopeBuild::Soft      ? BulletClone::Kind::SoftRigid
                                                                           : BulletClone::Kind::Rigid);
  made = 0;
  elements = 0;
  raw->setSubsteps(substeps);
  if (build == RopeBuild::None) return raw;
  for (const RopeCopy& rope : ropesOf(level)) {
    made += build == RopeBuild::Chain         ? raw->addChain(rope.particles, rope.links, rope.damping)
            : build == RopeBuild::Articulated ? raw->addArticulatedRope(rope.particles, rope.links, rope.damping)
                                              : raw->addSoftRope(rope.particles, rope.links, rope.damping, iterations, 0.02f);
    elements += rope.elements;
  }
  return raw;
}

// Hanging (the pin still), or dragged like the autoplay's brisk finger: 0.5 s along the track at
// 5 m/s, 0.5 s still, 0.5 s back, 0.5 s still, over and over. The articulated rope's pin moves;
// the chain's pins stay where they are.
constexpr float kDragSpeed = 5.0f;
void movePin(BulletClone& raw, bool drag, int step) {
  if (!drag) return;
  const float t = std::fmod(static_cast<float>(step) * 0.02f, 2.0f);
  const float x = t < 0.5f ? t : t < 1.0f ? 0.5f : t < 1.5f ? 1.5f - t : 0.0f;
  const float v = t < 0.5f ? 1.0f : (t >= 1.0f && t < 1.5f) ? -1.0f : 0.0f;
  raw.placeRopeBases(btVector3(kDragSpeed * x, 0, 0), btVector3(kDragSpeed * v, 0, 0));
}

// Whether the rope holds: the widest gap of a link or tie, and the rope's longest and shortest
// length against its length at the start, over `steps` steps.
struct Hold {
  float widestGap = 0.0f;
  float longest = 1.0f;
  float shortest = 1.0f;
};
Hold holdOf(BulletClone& raw, bool drag, int steps) {
  Hold hold;
  const float rest = raw.ropeLength();
  for (int i = 0; i < steps; ++i) {
    movePin(raw, drag, i);
    raw.step(0.02f);
    hold.widestGap = std::max(hold.widestGap, raw.widestChainGap());
    const float ratio = rest > 0.0f ? raw.ropeLength() / rest : 1.0f;
    hold.longest = std::max(hold.longest, ratio);
    hold.shortest = std::min(hold.shortest, ratio);
  }
  return hold;
}

constexpr int kHoldSteps = 500;  // 10 s

// Bullet's world with the level's rope, hanging (arg 1: 0) or dragged (1). The rope's hold is
// checked first on a copy of its own over 10 s of the same motion (gap_m, the widest link or tie
// gap; longest and shortest, the rope's length against its start), then the step is timed on a
// fresh one.
void rawBulletWithRope(benchmark::State& state, RopeBuild build, int iterations = 1, int substeps = 1) {
  Level level(static_cast<int>(state.range(0)));
  const bool drag = state.range(1) != 0;
  int made = 0;
  int elements = 0;
  std::unique_ptr<BulletClone> check = floorOf(level, build, made, elements, iterations, substeps);
  if (made == 0) {
    state.SkipWithError("the level has no rope to build");
    return;
  }
  const Hold hold = holdOf(*check, drag, kHoldSteps);
  check.reset();
  std::unique_ptr<BulletClone> raw = floorOf(level, build, made, elements, iterations, substeps);
  int step = 0;
  for (auto _ : state) {
    movePin(*raw, drag, step++);
    raw->step(0.02f);
  }
  state.counters["bodies"] = raw->bodies();
  state.counters["gap_m"] = hold.widestGap;
  state.counters["longest"] = hold.longest;
  state.counters["shortest"] = hold.shortest;
  state.counters["links"] = made;
  state.counters["elements"] = elements;
}

// The chain of spheres and point-to-point constraints: Bullet's iterative solver does not hold it
// under the character (gap_m of a metre and more), so it is the cost of Bullet trying.
void BM_RawBulletStepWithRopeChain(benchmark::State& state) { rawBulletWithRope(state, RopeBuild::Chain); }
// The rope as one articulated body in Bullet's multibody world, Bullet's step made of arg 2
// substeps. Its joints hold by construction. Its tie to the character holds while it hangs from
// 8 substeps of 2.5 ms on, but any sideways motion of the light end links under the heavy body
// grows, whatever the solver's iterations: a drag tears it at 4 to 32 substeps.
void BM_RawBulletStepWithArticulatedRope(benchmark::State& state) {
  rawBulletWithRope(state, RopeBuild::Articulated, 1, static_cast<int>(state.range(2)));
}
// Bullet's soft-body rope, anchored to the pin and the character, with arg 2 position passes and
// Bullet's step made of arg 3 substeps. The cheapest tried that keeps within 3% of its length
// hanging and dragged: 20 passes, 16 substeps.
void BM_RawBulletStepWithSoftRope(benchmark::State& state) {
  rawBulletWithRope(state, RopeBuild::Soft, static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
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
BENCHMARK(BM_RawBulletStepWithRopeChain)->Args({1, 0})->Args({13, 0})->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStepWithSoftRope)->Args({1, 0, 20, 16})->Args({13, 0, 20, 16})->Args({1, 1, 20, 16})->Args({13, 1, 20, 16})->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStepWithArticulatedRope)->Args({1, 0, 8})->Args({13, 0, 8})->Args({1, 1, 8})->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameHeadlessFrame)->Arg(1)->Arg(13)->Iterations(kSteps * 6 / 5)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// `--steps LEVEL none|chain|articulated|soft:N hang|drag STEPS [SUBSTEPS]`: only Bullet's steps of
// that world (each of SUBSTEPS, by default 8 for the articulated rope, 16 for the soft one and 1
// for the others), for callgrind (--toggle-collect='BulletClone::step(float)'), then a line with
// the hold check.
constexpr int kArticulatedSubsteps = 8;
constexpr int kSoftSubsteps = 16;
int stepsOnly(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: %s --steps LEVEL none|chain|articulated|soft:N hang|drag STEPS [SUBSTEPS]\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[3];
  const std::string motion = argv[4];
  // soft:N, a soft rope of N position passes
  const int iterations = kind.rfind("soft:", 0) == 0 ? std::atoi(kind.c_str() + 5) : 1;
  const RopeBuild build = kind == "chain"                ? RopeBuild::Chain
                          : kind == "articulated"        ? RopeBuild::Articulated
                          : kind.rfind("soft:", 0) == 0 ? RopeBuild::Soft
                                                         : RopeBuild::None;
  if ((build == RopeBuild::None && kind != "none") || (motion != "hang" && motion != "drag") || iterations < 1) {
    std::fprintf(stderr, "unknown world %s or motion %s\n", argv[3], argv[4]);
    return 2;
  }
  const int steps = std::atoi(argv[5]);
  const int substeps = argc == 7                         ? std::atoi(argv[6])
                       : build == RopeBuild::Articulated ? kArticulatedSubsteps
                       : build == RopeBuild::Soft        ? kSoftSubsteps
                                                         : 1;
  Level level(std::atoi(argv[2]));
  int made = 0;
  int elements = 0;
  std::unique_ptr<BulletClone> raw = floorOf(level, build, made, elements, iterations, substeps);
  if (build != RopeBuild::None && made == 0) {
    std::fprintf(stderr, "level %s has no rope to build\n", argv[2]);
    return 1;
  }
  const Hold hold = holdOf(*raw, motion == "drag", steps);
  std::printf("level %s %s %s: %d steps of %d, %d bodies, %d links, widest gap %.4f m, length %.4f..%.4f of its start\n",
              argv[2], argv[3], argv[4], steps, raw->substeps(), raw->bodies(), made, hold.widestGap, hold.shortest,
              hold.longest);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--steps") return stepsOnly(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
