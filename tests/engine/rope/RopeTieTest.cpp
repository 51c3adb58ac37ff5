#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "RopeTestBodies.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using ropetest::kStep;
using ropetest::PointMassBody;

RopePose pose(float x, float y, float angle) {
  return {{x, y, 0.0f}, glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f))};
}

class RopeTies : public ::testing::Test {
 protected:
  void SetUp() override { world.addRope(*rope); }
  RopeTie& attach(std::initializer_list<int> particles) {
    const std::vector<int> group(particles);
    RopeTie* tie = rope->addTie(group);
    EXPECT_NE(tie, nullptr);
    return *tie;
  }
  const glm::vec3& at(size_t i) const { return rope->particles()[i].position; }

  RopeWorld world;
  std::unique_ptr<RopeSimulation> rope = ropetest::makeHangingRope();
};

TEST_F(RopeTies, StaticGroupFollowsAMovingTurningTargetExactly) {
  RopeTie& pin = attach({0, 1});
  pin.setStaticTarget(pose(0, 0, 0));
  for (int frame = 1; frame <= 100; ++frame) {
    const RopePose target = pose(0.02f * frame, 0.01f * frame, 0.01f * frame);
    pin.setTargetPose(target);
    world.step(kStep);
    ASSERT_TRUE(pin.bound());
    // Bound at the first step where the particles were: particle 1 hangs 0.1 below the target.
    for (size_t slot = 0; slot < 2; ++slot) {
      const glm::vec3 expected = target.transformPoint(pin.localOffsets()[slot]);
      ASSERT_EQ(at(slot), expected) << "frame " << frame << " particle " << slot;
    }
  }
  EXPECT_NEAR(glm::distance(at(1), pose(2, 1, 1).transformPoint({0, -0.1f, 0})), 0.0f, 1e-5f);
  // Over a step the group moves smoothly from where the target was to where it is: the pinned
  // particle has the target's velocity, so it keeps moving with it when let go.
  EXPECT_NEAR(glm::distance(rope->particles()[0].velocity, glm::vec3(1.0f, 0.5f, 0.0f)), 0.0f, 1e-3f);
}

TEST_F(RopeTies, BindingKeepsTheParticlesWhereTheyAre) {
  RopeTie& pin = attach({0});
  const glm::vec3 start = at(0);
  pin.setStaticTarget(pose(1.0f, 2.0f, 0.5f));  // the target is away from the particle
  world.step(kStep);
  EXPECT_NEAR(glm::distance(at(0), start), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(pin.localOffsets()[0], pose(1.0f, 2.0f, 0.5f).inverseTransformPoint(start)), 0.0f, 1e-6f);
}

TEST_F(RopeTies, RetargetingAtRunTimeHandsTheRopeToTheNewTarget) {
  RopeTie& pin = attach({0});
  pin.setStaticTarget(pose(0, 0, 0));
  for (int frame = 0; frame < 25; ++frame) world.step(kStep);

  // Retarget to a second pin one unit to the right; the rope stays put until that pin moves.
  pin.setStaticTarget(pose(1, 0, 0));
  world.step(kStep);
  EXPECT_NEAR(glm::distance(at(0), glm::vec3(0.0f)), 0.0f, 1e-6f);
  for (int frame = 1; frame <= 50; ++frame) {
    pin.setTargetPose(pose(1.0f + 0.01f * frame, 0, 0));
    world.step(kStep);
  }
  EXPECT_NEAR(at(0).x, 0.5f, 1e-5f);

  // Retarget to a dynamic body: the rope rides on it from then on.
  PointMassBody body(at(0) + glm::vec3(0.0f, 0.2f, 0.0f), 0.0f);  // kinematic
  body.setVelocity({0.0f, 1.0f, 0.0f});
  pin.setDynamicTarget(&body);
  for (int frame = 0; frame < 50; ++frame) {
    world.step(kStep);
    body.integrate(kStep);
  }
  EXPECT_EQ(pin.kind(), RopeTieKind::Dynamic);
  EXPECT_NEAR(at(0).y, 1.0f, 1e-3f);
}

TEST_F(RopeTies, ClearedTargetLetsTheParticlesGo) {
  RopeTie& pin = attach({0});
  pin.setStaticTarget(pose(0, 0, 0));
  for (int frame = 0; frame < 25; ++frame) world.step(kStep);
  pin.clearTarget();
  EXPECT_FALSE(pin.bound());
  for (int frame = 0; frame < 25; ++frame) world.step(kStep);
  EXPECT_LT(at(0).y, -1.0f);
}

TEST_F(RopeTies, LaterAttachmentHoldsTheParticlesGroupsShare) {
  RopeTie& first = attach({0, 1});
  RopeTie& second = attach({1});
  first.setStaticTarget(pose(0, 0, 0));
  second.setStaticTarget(pose(0, -0.1f, 0));
  world.step(kStep);
  first.setTargetPose(pose(0, 0.1f, 0));
  second.setTargetPose(pose(0, -0.1f, 0));
  world.step(kStep);
  EXPECT_NEAR(at(0).y, 0.1f, 1e-5f);
  EXPECT_NEAR(at(1).y, -0.1f, 1e-5f);
}

TEST_F(RopeTies, BadGroupsAreRefusedWithAnError) {
  struct Case {
    std::vector<int> group;
    const char* message;
  };
  const Case cases[] = {
      {{}, "tie 0 has no particles"},
      {{0, 30}, "tie 0: particle 30 does not exist (the rope has 30 particles)"},
      {{-2}, "tie 0: particle -2 does not exist"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(rope->addTie(c.group), nullptr);
    EXPECT_TRUE(log.contains(c.message)) << c.message;
  }
  EXPECT_EQ(rope->tieCount(), 0u);
}

}  // namespace
}  // namespace engine
