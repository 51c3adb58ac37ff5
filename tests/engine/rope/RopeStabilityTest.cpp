#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "RopeTestBodies.h"

namespace engine {
namespace {

using ropetest::kStep;
using ropetest::PointMassBody;

/// The game's setup on a level: pin on a track, 10 kg body, a few colliders, a cut at 2 s.
struct Level {
  RopeWorld world;
  std::unique_ptr<RopeSimulation> rope = ropetest::makeHangingRope();
  PointMassBody body{glm::vec3(0.0f, -2.9f, 0.0f), 10.0f};
  std::vector<RopeCollider> colliders{RopeCollider::box({0.7f, -1.5f, 0}, {1, 0, 0, 0}, {0.1f, 0.3f, 0.5f}),
                                      RopeCollider::sphere({-0.8f, -2.0f, 0}, 0.3f),
                                      RopeCollider::capsule({0, -4.0f, 0}, {1, 0, 0, 0}, 0.2f, 0.5f)};
  RopeTie* pin = nullptr;

  Level() {
    world.addRope(*rope);
    const std::array<int, 1> top{0};
    const std::array<int, 1> bottom{29};
    pin = rope->addTie(top);
    pin->setStaticTarget({});
    rope->addTie(bottom)->setDynamicTarget(&body);
    body.setVelocity({2.5f, 0.0f, 0.0f});
  }
  void frame(int n) {
    pin->setTargetPose({{0.3f * std::sin(0.05f * static_cast<float>(n)), 0.0f, 0.0f}, {1, 0, 0, 0}});
    colliders[2].center.x = -1.0f + 0.01f * static_cast<float>(n % 200);  // a travelling saw
    if (n == 100) {
      rope->tear(14);
      rope->rebuildConstraints();
    }
    world.step(kStep, colliders);
    body.integrate(kStep);
  }
};

TEST(RopeStability, SameInputsGiveBitIdenticalRuns) {
  Level a;
  Level b;
  for (int n = 0; n < 250; ++n) {
    a.frame(n);
    b.frame(n);
  }
  static_assert(std::is_trivially_copyable_v<RopeParticle>);
  ASSERT_EQ(a.rope->particleCount(), b.rope->particleCount());
  EXPECT_EQ(std::memcmp(a.rope->particles().data(), b.rope->particles().data(),
                        a.rope->particleCount() * sizeof(RopeParticle)),
            0);
  EXPECT_EQ(a.body.position(), b.body.position());
  EXPECT_EQ(a.body.velocity(), b.body.velocity());
  // The run did something worth comparing: the cut dropped the body.
  EXPECT_LT(a.body.position().y, -6.0f);
}

// With no damping the rope swings from a horizontal start for 10 s; the solver may lose energy but
// never make it.
TEST(RopeStability, EnergyDoesNotGrowOverTenSeconds) {
  RopeSettings settings;
  settings.damping = 0.0f;
  RopeWorld world(settings);
  auto rope = RopeSimulation::create(RopeDesc::straight({0, 0, 0}, {2.9f, 0, 0}, 30, 0.3f, 0.04f));
  world.addRope(*rope);
  const std::array<int, 1> pin{0};
  rope->addTie(pin)->setStaticTarget({});
  const float start = ropetest::ropeEnergy(*rope);
  const float scale = 0.3f * 9.81f * 2.9f;  // the most the rope can release by falling
  float highest = start;
  for (int frame = 0; frame < 500; ++frame) {
    world.step(kStep);
    highest = std::max(highest, ropetest::ropeEnergy(*rope));
  }
  EXPECT_LE(highest, start + 0.01f * scale);
  EXPECT_LT(ropetest::ropeEnergy(*rope), start);
}

TEST(RopeStability, SwingingBodyAndRopeDoNotGainEnergy) {
  RopeSettings settings;
  settings.damping = 0.0f;
  RopeWorld world(settings);
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  PointMassBody body({0, -2.9f, 0}, 10.0f);
  const std::array<int, 1> top{0};
  const std::array<int, 1> bottom{29};
  rope->addTie(top)->setStaticTarget({});
  rope->addTie(bottom)->setDynamicTarget(&body);
  body.setVelocity({4.0f, 0.0f, 0.0f});
  auto energy = [&] {
    return ropetest::ropeEnergy(*rope) + 0.5f * 10.0f * glm::dot(body.velocity(), body.velocity()) +
           10.0f * 9.81f * body.position().y;
  };
  const float start = energy();
  float highest = start;
  for (int frame = 0; frame < 500; ++frame) {
    world.step(kStep);
    body.integrate(kStep);
    highest = std::max(highest, energy());
  }
  // The body steps like a physics body (semi-implicit Euler), whose energy swings by a few percent
  // of the kinetic energy within each swing at 0.02 s; what must not happen is a rise over time.
  const float kinetic = 0.5f * 10.0f * 16.0f;
  EXPECT_LE(highest, start + 0.03f * kinetic);
  EXPECT_LT(energy(), start);
}

TEST(RopeStability, MovingTheSpaceCarriesTheRopeRigidly) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  for (int frame = 0; frame < 10; ++frame) world.step(kStep);
  std::vector<RopeParticle> before(rope->particles().begin(), rope->particles().end());

  // The same pose (a re-parent that keeps world placement) moves nothing, bit for bit.
  world.setSpacePose({});
  EXPECT_EQ(std::memcmp(before.data(), rope->particles().data(), before.size() * sizeof(RopeParticle)), 0);

  const RopePose moved{{1.0f, 2.0f, 0.0f}, glm::angleAxis(0.5f, glm::vec3(0, 0, 1))};
  world.setSpacePose(moved);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(glm::distance(rope->particles()[i].position, moved.transformPoint(before[i].position)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(rope->particles()[i].velocity, moved.rotation * before[i].velocity), 0.0f, 1e-5f);
  }
  EXPECT_EQ(world.spacePose(), moved);
}

TEST(RopeStability, StepsOfZeroOrLessChangeNothing) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  std::vector<RopeParticle> before(rope->particles().begin(), rope->particles().end());
  for (float dt : {0.0f, -0.02f, NAN}) world.step(dt);
  EXPECT_EQ(std::memcmp(before.data(), rope->particles().data(), before.size() * sizeof(RopeParticle)), 0);
}

TEST(RopeStability, RopesAndWorldsMayGoInEitherOrder) {
  auto rope = ropetest::makeHangingRope();
  {
    RopeWorld first;
    RopeWorld second;
    first.addRope(*rope);
    second.addRope(*rope);  // moves it
    EXPECT_EQ(first.ropeCount(), 0u);
    EXPECT_EQ(rope->world(), &second);
    {
      auto passing = ropetest::makeHangingRope();
      second.addRope(*passing);
      EXPECT_EQ(second.ropeCount(), 2u);
    }  // a rope that dies leaves its world
    EXPECT_EQ(second.ropeCount(), 1u);
    second.step(kStep);
  }  // the world dies first: the rope outlives it
  EXPECT_EQ(rope->world(), nullptr);
}

}  // namespace
}  // namespace engine
