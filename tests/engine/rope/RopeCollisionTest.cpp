#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "RopeTestBodies.h"
#include "engine/core/Log.h"
#include "engine/rope/RopeContact.h"

namespace engine {
namespace {

using ropetest::kStep;

float deepestPenetration(const RopeSimulation& rope, const RopeCollider& collider) {
  const RopePreparedCollider prepared = prepareRopeCollider(collider);
  float deepest = 0.0f;
  for (const RopeParticle& p : rope.particles()) {
    float distance;
    glm::vec3 normal;
    ropeSurfaceDistance(prepared, p.position, distance, normal);
    deepest = std::max(deepest, p.radius - distance);
  }
  return deepest;
}

struct DropCase {
  const char* name;
  RopeCollider collider;
  /// Where the top of the collider is under the rope's middle; NaN when the rope slides off.
  float topY;
};

class RopeDrop : public ::testing::TestWithParam<DropCase> {};

// A free rope dropped flat across a collider: it never sinks in, and where the collider is
// symmetric under it the middle of the rope lands on top (a round top is an unstable perch for a
// frictionless rope: it may slide off later, but it lands there).
TEST_P(RopeDrop, RopeLandsOnTheColliderAndStaysOut) {
  const DropCase& c = GetParam();
  RopeWorld world;
  auto rope = RopeSimulation::create(RopeDesc::straight({0, 0, 0}, {2.9f, 0, 0}, 30, 0.3f, 0.04f));
  world.addRope(*rope);
  const std::array<RopeCollider, 1> colliders{c.collider};
  float deepest = 0.0f;
  float landed = NAN;
  for (int frame = 0; frame < 100; ++frame) {
    world.step(kStep, colliders);
    deepest = std::max(deepest, deepestPenetration(*rope, c.collider));
    if (frame == 40) landed = 0.5f * (rope->particles()[14].position.y + rope->particles()[15].position.y);
  }
  // A pass pushes out at most maxDepenetrationSpeed · h; a particle landing at 4.4 m/s sinks
  // less than one substep's fall before it is out.
  EXPECT_LT(deepest, 0.01f);
  EXPECT_LT(deepestPenetration(*rope, c.collider), 0.002f);
  if (!std::isnan(c.topY)) {
    EXPECT_NEAR(landed, c.topY + 0.04f, 0.02f);
  } else {
    EXPECT_GT(landed, c.collider.center.y - 0.5f);  // held up on its way off
  }
}

const glm::quat kNoTurn{1, 0, 0, 0};
const glm::quat kQuarterTurn = glm::angleAxis(1.5707964f, glm::vec3(0, 0, 1));
const glm::quat kTilt = glm::angleAxis(0.5235988f, glm::vec3(0, 0, 1));

INSTANTIATE_TEST_SUITE_P(
    Shapes, RopeDrop,
    ::testing::Values(DropCase{"Sphere", RopeCollider::sphere({1.45f, -1.0f, 0}, 0.3f), -0.7f},
                      DropCase{"Box", RopeCollider::box({1.45f, -1.0f, 0}, kNoTurn, {0.4f, 0.2f, 0.5f}), -0.8f},
                      DropCase{"TiltedBox", RopeCollider::box({1.45f, -1.0f, 0}, kTilt, {0.4f, 0.2f, 0.5f}), NAN},
                      DropCase{"LyingCapsule", RopeCollider::capsule({1.45f, -1.0f, 0}, kQuarterTurn, 0.2f, 0.4f), -0.8f},
                      DropCase{"StandingCapsule", RopeCollider::capsule({1.45f, -1.0f, 0}, kNoTurn, 0.2f, 0.4f), -0.4f}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RopeCollision, ColliderOnAnotherLayerIsIgnored) {
  RopeSettings settings;
  settings.collisionMask = 1;
  RopeWorld world(settings);
  auto rope = RopeSimulation::create(RopeDesc::straight({0, 0, 0}, {2.9f, 0, 0}, 30, 0.3f, 0.04f));
  world.addRope(*rope);
  std::array<RopeCollider, 1> colliders{RopeCollider::box({1.45f, -1.0f, 0}, kNoTurn, {2.0f, 0.2f, 0.5f})};
  colliders[0].layers = 2;
  for (int frame = 0; frame < 50; ++frame) world.step(kStep, colliders);
  EXPECT_LT(rope->particles()[14].position.y, -3.0f);
}

// A rope lying along a 20° slope: without friction it slides down, with enough it stays.
TEST(RopeCollision, FrictionHoldsTheRopeOnASlope) {
  const glm::quat slope = glm::angleAxis(-0.34906584f, glm::vec3(0, 0, 1));
  const glm::vec3 along = slope * glm::vec3(1, 0, 0);
  const glm::vec3 up = slope * glm::vec3(0, 1, 0);
  float slid[2] = {};
  for (int withFriction = 0; withFriction < 2; ++withFriction) {
    RopeWorld world;
    const glm::vec3 start = up * 0.14f - along * 1.45f;
    auto rope = RopeSimulation::create(RopeDesc::straight(start, start + along * 2.9f, 30, 0.3f, 0.04f));
    world.addRope(*rope);
    std::array<RopeCollider, 1> colliders{RopeCollider::box({0, 0, 0}, slope, {3.0f, 0.1f, 0.5f})};
    colliders[0].friction = withFriction ? 1.0f : 0.0f;
    const glm::vec3 before = rope->particles()[15].position;
    for (int frame = 0; frame < 50; ++frame) world.step(kStep, colliders);
    slid[withFriction] = glm::dot(rope->particles()[15].position - before, along);  // down the slope
    EXPECT_LT(deepestPenetration(*rope, colliders[0]), 0.002f);
  }
  EXPECT_GT(slid[0], 0.5f);  // g sin 20° over 1 s: 1.7 m
  EXPECT_LT(slid[1], 0.02f);
}

TEST(RopeCollision, HeldParticlesIgnoreColliders) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  const std::array<int, 1> top{0};
  rope->addTie(top)->setStaticTarget({});
  const std::array<RopeCollider, 1> colliders{RopeCollider::sphere({0, 0.05f, 0}, 0.1f)};  // around the pin
  for (int frame = 0; frame < 25; ++frame) world.step(kStep, colliders);
  EXPECT_EQ(rope->particles()[0].position, glm::vec3(0.0f));
  EXPECT_GT(glm::distance(rope->particles()[2].position, colliders[0].center), 0.1f + 0.04f - 0.002f);
}

TEST(RopeCollision, UnusableCollidersAreSkippedWithOneWarning) {
  RopeWorld world;
  auto rope = RopeSimulation::create(RopeDesc::straight({0, 0, 0}, {2.9f, 0, 0}, 30, 0.3f, 0.04f));
  world.addRope(*rope);
  std::array<RopeCollider, 3> colliders{RopeCollider::sphere({1.45f, -1.0f, 0}, -0.3f),
                                        RopeCollider::box({1.45f, -1.0f, 0}, {NAN, 0, 0, 0}, {1, 1, 1}),
                                        RopeCollider::box({1.45f, -1.0f, 0}, kNoTurn, {2.0f, 0.2f, 0.5f})};
  LogCapture log;
  for (int frame = 0; frame < 50; ++frame) world.step(kStep, colliders);
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_NEAR(rope->particles()[14].position.y, -0.8f + 0.04f, 0.01f);  // the good box still holds it
}

}  // namespace
}  // namespace engine
