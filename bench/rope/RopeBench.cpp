// Per-step cost of the game's rope: 30 particles 0.1 apart, held by a static pin at the top and
// carrying a 10 kg body on a dynamic attachment, stepped at 0.02 s; with colliders around, and
// with the pin dragged to and fro. Heap allocations are counted
// with a replaced global operator new (AllocationCounter.cpp) over the timed steps.

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

#include "tests/support/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeBodyLink.h"
#include "engine/rope/RopeCollider.h"
#include "engine/rope/RopeSimulation.h"
#include "engine/rope/RopeSolver.h"
#include "engine/rope/RopeSystem.h"
#include "engine/rope/RopeWorld.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;
const glm::vec3 kGravity{0.0f, -9.81f, 0.0f};

class PointMass : public RopeBodyLink {
 public:
  PointMass(const glm::vec3& p, float mass) : position_(p), inverseMass_(1.0f / mass) {}
  glm::vec3 position() const override { return position_; }
  glm::vec3 velocity() const override { return velocity_; }
  float inverseMass() const override { return inverseMass_; }
  void applyImpulse(const glm::vec3& impulse, const glm::vec3&) override { velocity_ += impulse * inverseMass_; }
  void integrate(float dt) {
    velocity_ += kGravity * dt;
    position_ += velocity_ * dt;
  }
  void setVelocity(const glm::vec3& v) { velocity_ = v; }

 private:
  glm::vec3 position_;
  glm::vec3 velocity_{0.0f};
  float inverseMass_;
};

struct Scene {
  RopeWorld world;
  std::unique_ptr<RopeSimulation> rope =
      RopeSimulation::create(RopeDesc::straight({0, 0, 0}, {0, -2.9f, 0}, 30, 0.3f, 0.04f));
  PointMass body{{0, -2.9f, 0}, 10.0f};
  std::vector<RopeCollider> colliders;
  int frame = 0;

  explicit Scene(bool withColliders) {
    world.addRope(*rope);
    const std::array<int, 1> top{0};
    const std::array<int, 1> bottom{29};
    pin = rope->addTie(top);
    pin->setStaticTarget({});
    rope->addTie(bottom)->setDynamicTarget(&body);
    body.setVelocity({2.0f, 0.0f, 0.0f});  // keep it swinging: a rope at rest costs the same, but this is the worst case
    if (withColliders) {
      // A level's worth of static boxes around the play area, two of them beside the rope.
      for (int i = 0; i < 40; ++i) {
        const float x = -4.0f + 0.2f * static_cast<float>(i);
        const float y = i % 2 == 0 ? -6.0f : 3.0f;
        colliders.push_back(RopeCollider::box({x, y, 0}, {1, 0, 0, 0}, {0.1f, 0.5f, 0.5f}));
      }
      colliders[20] = RopeCollider::box({0.6f, -1.5f, 0}, {1, 0, 0, 0}, {0.1f, 0.3f, 0.5f});
      colliders[21] = RopeCollider::box({-0.6f, -1.5f, 0}, {1, 0, 0, 0}, {0.1f, 0.3f, 0.5f});
      colliders.push_back(RopeCollider::capsule({0, -2.0f, 0}, {1, 0, 0, 0}, 0.2f, 0.3f));  // the saws
      colliders.push_back(RopeCollider::sphere({2.0f, -1.0f, 0}, 0.4f));
    }
  }

  /// The pin goes back and forth along x at this speed (m/s), 0: it stays.
  float pinSpeed = 0.0f;
  RopeTie* pin = nullptr;

  void step() {
    ++frame;
    if (pinSpeed > 0.0f) {
      // Two metres each way.
      const float period = 4.0f / pinSpeed;
      const float t = std::fmod(static_cast<float>(frame) * kStep, period);
      const float x = t < 0.5f * period ? pinSpeed * t : 4.0f - pinSpeed * t;
      pin->setTargetPose({{x, 0.0f, 0.0f}, {1, 0, 0, 0}});
    }
    if (colliders.size() > 40) {  // the saws travel
      const float t = static_cast<float>(frame % 200) * kStep;
      colliders[40].center.x = -1.5f + 0.75f * t;
      colliders[41].center.x = 2.0f - 0.5f * t;
    }
    world.step(kStep, colliders);
    body.integrate(kStep);
  }
};

void runRopeStep(benchmark::State& state, bool withColliders, float pinSpeed = 0.0f) {
  Scene scene(withColliders);
  scene.pinSpeed = pinSpeed;
  for (int i = 0; i < 100; ++i) scene.step();  // warm: every vector at its working size
  const long before = static_cast<long>(allocationCount());
  long steps = 0;
  for (auto _ : state) {
    scene.step();
    ++steps;
  }
  const long allocations = static_cast<long>(allocationCount()) - before;
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
  benchmark::DoNotOptimize(scene.body.position());
}

void BM_RopeStepPinAndBody(benchmark::State& state) { runRopeStep(state, false); }
void BM_RopeStepPinBodyAnd42Colliders(benchmark::State& state) { runRopeStep(state, true); }
// The pin dragged to and fro at 10 m/s: the rope jerks, the hardest case for the solver.
void BM_RopeStepPinDraggedAt10(benchmark::State& state) { runRopeStep(state, false, 10.0f); }

// How far the rope gives under the 10 kg body once it hangs at rest (percent of its rest length).
void BM_RopeHangingStretch(benchmark::State& state) {
  double stretch = 0.0;
  for (auto _ : state) {
    Scene scene(false);
    scene.body.setVelocity(glm::vec3(0.0f));
    for (int i = 0; i < 150; ++i) scene.step();  // 3 s
    stretch = (glm::length(scene.body.position()) / 2.9 - 1.0) * 100.0;
  }
  state.counters["stretch_percent"] = stretch;
}

/// The same rope as components: a solver, the rope with two attachments, a pin object and a body
/// component, stepped by the rope system (the part of the frame's fixed step that is the rope's).
class BodyComponent : public Component, public RopeBodyLink {
 public:
  glm::vec3 position() const override { return const_cast<BodyComponent*>(this)->transform().position(); }
  glm::vec3 velocity() const override { return velocity_; }
  float inverseMass() const override { return 0.1f; }
  void applyImpulse(const glm::vec3& impulse, const glm::vec3&) override { velocity_ += impulse * 0.1f; }
  void integrate(float dt) {
    velocity_ += kGravity * dt;
    transform().setPosition(transform().position() + velocity_ * dt);
  }
  glm::vec3 velocity_{2.0f, 0.0f, 0.0f};
};

void BM_RopeSystemStepComponents(benchmark::State& state) {
  World world;
  GameObject& solverObject = world.createObject("Solver");
  solverObject.addComponent<RopeSolver>();
  GameObject& pin = world.createObject("Pin");
  GameObject& spine = world.createObject("Spine");
  spine.transform().setPosition({0.0f, -2.9f, 0.0f});
  BodyComponent& body = spine.addComponent<BodyComponent>();
  GameObject& ropeObject = world.createObject("Rope", &solverObject);
  ropeObject.addComponent<Rope>();
  ropeObject.addComponent<RopeAttachment>().setTarget(&pin);
  RopeAttachment& end = ropeObject.addComponent<RopeAttachment>();
  end.setParticles({-1});
  end.setType(RopeAttachmentType::Dynamic);
  end.setTarget(&spine);
  RopeSystem& system = RopeSystem::of(world);
  for (int i = 0; i < 100; ++i) {
    system.fixedStep(world, kStep);
    body.integrate(kStep);
  }
  const long before = static_cast<long>(allocationCount());
  long steps = 0;
  for (auto _ : state) {
    system.fixedStep(world, kStep);
    body.integrate(kStep);
    ++steps;
  }
  state.counters["allocs_per_step"] =
      static_cast<double>(static_cast<long>(allocationCount()) - before) / static_cast<double>(steps);
}

BENCHMARK(BM_RopeStepPinAndBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RopeStepPinBodyAnd42Colliders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RopeStepPinDraggedAt10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RopeSystemStepComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RopeHangingStretch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
