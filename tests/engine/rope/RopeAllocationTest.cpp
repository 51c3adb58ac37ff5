// Counts heap allocations with the shared counter (it replaces the global operator new).

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "RopeComponentScene.h"
#include "RopeTestBodies.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

using ropetest::kStep;

TEST(RopeAllocation, StepsAllocateNothingOnceWarm) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  ropetest::PointMassBody body({0, -2.9f, 0}, 10.0f);
  const std::array<int, 1> top{0};
  const std::array<int, 1> bottom{29};
  // The reference is used again after the second addTie, so this test also needs a tie to keep its
  // address when another is added.
  RopeTie& pin = *rope->addTie(top);
  pin.setStaticTarget({});
  rope->addTie(bottom)->setDynamicTarget(&body);
  body.setVelocity({2.0f, 0.0f, 0.0f});
  // The forty boxes sit out at x = 5, while the sphere covers x from 0.2 to 0.8 beside the rope,
  // on the side the body is sent towards.
  std::vector<RopeCollider> colliders(40, RopeCollider::box({5, 5, 0}, {1, 0, 0, 0}, {0.2f, 0.2f, 0.2f}));
  colliders.push_back(RopeCollider::sphere({0.5f, -2.0f, 0}, 0.3f));

  // Warm-up steps come before the counter is read, so buffers that grow on first use are not
  // counted.
  for (int frame = 0; frame < 10; ++frame) {
    world.step(kStep, colliders);
    body.integrate(kStep);
  }
  const uint64_t before = allocationCount();
  for (int frame = 0; frame < 200; ++frame) {
    // The pin shifts by 0.01 per frame, from 0 to 1.99, so the counted steps solve a moving rope
    // and not one at rest.
    pin.setTargetPose({{0.01f * static_cast<float>(frame), 0, 0}, {1, 0, 0, 0}});
    if (frame == 100) {
      rope->tear(0);  // tearing and rebuilding reuse what the rope already holds
      rope->rebuildConstraints();
    }
    world.step(kStep, colliders);
    body.integrate(kStep);
  }
  EXPECT_EQ(allocationCount() - before, 0u);
}

TEST(RopeAllocation, RopeSystemStepsAllocateNothingOnceWarm) {
  ropetest::HangingScene s;
  ropetest::Floor floor;
  s.world.provide<RopeColliderSource>(&floor);
  GameObject& spine = s.world.createObject("Spine");
  spine.transform().setPosition({0.0f, -2.9f, 0.0f});
  ropetest::FakeBody& body = spine.addComponent<ropetest::FakeBody>(10.0f);
  s.bottom->setTarget(&spine);
  // Warm-up through the whole world; the count starts only after it.
  s.run(0.2f);
  RopeSystem* system = s.world.system<RopeSystem>();
  ASSERT_NE(system, nullptr);
  const uint64_t before = allocationCount();
  for (int frame = 0; frame < 100; ++frame) {
    s.pin.transform().setPosition({0.01f * static_cast<float>(frame), 0.0f, 0.0f});
    // The system is stepped directly, so the count covers the rope's work and the fake body's, not
    // the rest of a world frame.
    system->fixedStep(s.world, 0.02f);
    body.integrate(0.02f);
  }
  EXPECT_EQ(allocationCount() - before, 0u);
}

TEST(RopeAllocation, ABuiltRopeTiesItsAttachmentsOnWithoutAllocating) {
  ropetest::HangingScene s;
  GameObject& spine = s.world.createObject("Spine");
  spine.addComponent<ropetest::FakeBody>(10.0f);
  s.bottom->setTarget(&spine);
  // The target has to be set before this call, because the first step after it is already counted,
  // with no warm-up.
  ASSERT_TRUE(s.rope->build());  // as a level's rope is built, with its attachments in place
  RopeSystem* system = s.world.system<RopeSystem>();
  ASSERT_NE(system, nullptr);
  const uint64_t before = allocationCount();
  system->fixedStep(s.world, 0.02f);
  EXPECT_EQ(allocationCount() - before, 0u);
  // Shows that the counted step really made both ties, so a zero count can't come from a step that
  // did nothing. The vectors built below allocate, which is why they come after the count.
  const RopeSimulation& sim = *s.rope->simulation();
  ASSERT_EQ(sim.tieCount(), 2u);
  const int last = static_cast<int>(sim.particleCount()) - 1;
  EXPECT_EQ(std::vector<int>(sim.tie(0).particles().begin(), sim.tie(0).particles().end()), std::vector<int>{0});
  EXPECT_EQ(std::vector<int>(sim.tie(1).particles().begin(), sim.tie(1).particles().end()), std::vector<int>{last});
  EXPECT_EQ(sim.tie(1).localOffsets().size(), 1u);
  EXPECT_EQ(sim.tie(1).kind(), RopeTieKind::Dynamic);
}

}  // namespace
}  // namespace engine
