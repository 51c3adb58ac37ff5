// Per-step cost of the level scene (ragdoll, 40 static boxes, two kinematic saws): through the
// bridge, and on raw Bullet built the same way. Allocations are counted once the scene is warm.

#include <benchmark/benchmark.h>

#include <optional>

#include "LevelScene.h"
#include "RawBulletScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TestScene.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BulletAllocationCounter.h"

namespace {

// Bullet's arrays (pair cache, manifold list, solver pools) grow to the largest load seen so far;
// the swinging ragdoll keeps finding a few new maxima for minutes of game time, so the scene is
// run for 400 s of game time before allocations are counted.
constexpr int kWarmSteps = 20000;

struct AllocationCount {
  uint64_t cpp = allocationCount();
  uint64_t bullet = bulletAllocationCount();
};

void reportAllocations(benchmark::State& state, const AllocationCount& before) {
  const AllocationCount after;
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs/step"] = static_cast<double>(after.cpp - before.cpp) / steps;
  state.counters["bullet_allocs/step"] = static_cast<double>(after.bullet - before.bullet) / steps;
}

// Argument 1: the saws are compounds of two crossed blades.
void BM_BridgeStep(benchmark::State& state) {
  level::BridgeScene scene(state.range(0) != 0);
  for (int i = 0; i < kWarmSteps; ++i) scene.step();
  std::size_t events = 0;
  const AllocationCount before;
  for (auto _ : state) {
    scene.step();
    events += scene.world.events().size();
  }
  reportAllocations(state, before);
  state.counters["events/step"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BridgeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A step that starts the simulation over first (once per attempt in the game): every object
// taken out of Bullet and put back in creation order. Compare with BM_BridgeStep/0.
void BM_BridgeStepAfterReset(benchmark::State& state) {
  level::BridgeScene scene;
  for (int i = 0; i < kWarmSteps; ++i) scene.step();
  const AllocationCount before;
  for (auto _ : state) {
    scene.world.resetSimulationState();
    scene.step();
  }
  reportAllocations(state, before);
  state.counters["bodies"] = static_cast<double>(scene.world.bodyCount());
}
BENCHMARK(BM_BridgeStepAfterReset)->Unit(benchmark::kMicrosecond);

void BM_RawBulletStep(benchmark::State& state) {
  RawBulletScene scene(state.range(0) != 0);
  for (int i = 0; i < kWarmSteps; ++i) scene.step();
  const AllocationCount before;
  for (auto _ : state) scene.step();
  reportAllocations(state, before);
  state.counters["manifolds"] = scene.world().getDispatcher()->getNumManifolds();
}
BENCHMARK(BM_RawBulletStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the game adds to each step: the trap test's ray from the pin to the spine.
void BM_BridgeStepWithTrapRay(benchmark::State& state) {
  level::BridgeScene scene;
  for (int i = 0; i < kWarmSteps; ++i) scene.step();
  int hits = 0;
  const AllocationCount before;
  for (auto _ : state) {
    scene.step();
    const glm::vec3 p = scene.world.bodyPose(scene.pin).position;
    const glm::vec3 s = scene.world.bodyPose(scene.ragdoll.body(engine::HumanBone::Spine)).position;
    const std::optional<engine::RayHit> hit = scene.world.rayCast(p, s - p, glm::length(s - p) - 1.0f);
    hits += hit.has_value() ? 1 : 0;
  }
  reportAllocations(state, before);
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BridgeStepWithTrapRay)->Unit(benchmark::kMicrosecond);

void BM_RayCastAcrossTheLevel(benchmark::State& state) {
  level::BridgeScene scene;
  for (int i = 0; i < 50; ++i) scene.step();
  int hits = 0;
  float x = -5.0f;
  const AllocationCount before;
  for (auto _ : state) {
    x = x > 5.0f ? -5.0f : x + 0.37f;
    hits += scene.world.rayCast(glm::vec3(x, 8.0f, 0.0f), glm::vec3(0.1f, -1.0f, 0.0f), 20.0f).has_value() ? 1 : 0;
  }
  reportAllocations(state, before);
  benchmark::DoNotOptimize(hits);
  state.counters["shapes"] = static_cast<double>(scene.world.shapeCount());
}
BENCHMARK(BM_RayCastAcrossTheLevel)->Unit(benchmark::kMicrosecond);

// The same kind of level built from components and run by the frame loop: the test scene
// (ragdoll hanging from its pin, finish surface, trigger volume, one saw) plus a second saw and
// ledges up to 40 static boxes; one 0.02 s frame (one fixed step) per iteration.
void BM_ComponentFrame(benchmark::State& state) {
  engine::World world;
  engine::PhysicsSystem& physics = world.addSystem<engine::PhysicsSystem>();
  engine::PhysicsTestScene scene = engine::buildPhysicsTestScene(world);
  for (const level::StaticBox& b : level::staticBoxes()) {
    if (physics.physics().bodyCount() >= 3 + engine::kHumanBoneCount + 40) break;  // pin, saw, bones, 40 static
    engine::GameObject& o = world.createObject("Ledge", scene.root);
    o.transform().setPositionAndRotation(b.center + glm::vec3(0.0f, 0.0f, 4.0f),
                                         glm::angleAxis(b.angleZ, glm::vec3(0.0f, 0.0f, 1.0f)));
    auto& box = o.addComponent<engine::BoxCollider>();
    box.size = 2.0f * b.halfExtents;
    box.isTrigger = b.trigger;
  }
  engine::GameObject& saw2 = world.createObject("Saw2", scene.root);
  saw2.setTag("Trap");
  saw2.transform().setPosition(glm::vec3(3.0f, 3.3f, 0.0f));
  saw2.addComponent<engine::Rigidbody>().isKinematic = true;
  saw2.addComponent<engine::BoxCollider>().size = glm::vec3(0.5f, 0.5f, 0.1f);
  auto& motion = saw2.addComponent<engine::TestSawMotion>();
  motion.from = glm::vec3(3.0f, 3.3f, 0.0f);
  motion.to = glm::vec3(-3.0f, 3.3f, 0.0f);
  motion.speed = 1.5f;

  for (int i = 0; i < 3000; ++i) world.runFrame(0.02);
  const AllocationCount before;
  for (auto _ : state) world.runFrame(0.02);
  reportAllocations(state, before);
  state.counters["bodies"] = static_cast<double>(physics.physics().bodyCount());
  state.counters["shapes"] = static_cast<double>(physics.physics().shapeCount());
  state.counters["events/step"] = static_cast<double>(physics.physics().events().size());
}
BENCHMARK(BM_ComponentFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  countBulletAllocations();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
