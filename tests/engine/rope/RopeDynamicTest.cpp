#include <algorithm>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "RopeTestBodies.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using ropetest::kStep;
using ropetest::PointMassBody;
using ropetest::RigidBoxBody;

constexpr float kRopeLength = 2.9f;

/// The game's setup: rope held at its top by a static pin, a 10 kg body on its lower end.
struct HangingMass {
  RopeWorld world;
  std::unique_ptr<RopeSimulation> rope = ropetest::makeHangingRope();
  PointMassBody body{glm::vec3(0.0f, -kRopeLength, 0.0f), 10.0f};

  HangingMass() {
    world.addRope(*rope);
    const std::array<int, 1> top{0};
    const std::array<int, 1> bottom{29};
    rope->addTie(top)->setStaticTarget({});
    rope->addTie(bottom)->setDynamicTarget(&body);
  }

  void frame() {
    world.step(kStep);
    body.integrate(kStep);
  }
  float stretch() const { return glm::length(body.position()) / kRopeLength - 1.0f; }
};

TEST(RopeDynamic, HangingMassStretchesLittleAndSettlesWithinThreeSeconds) {
  HangingMass s;
  float worstStretch = 0.0f;
  float settledAt = -1.0f;
  for (int frame = 1; frame <= 500; ++frame) {  // 10 s
    s.frame();
    worstStretch = std::max(worstStretch, s.stretch());
    const float speed = glm::length(s.body.velocity());
    if (speed < 0.05f) {
      if (settledAt < 0.0f) settledAt = static_cast<float>(frame) * kStep;
    } else {
      settledAt = -1.0f;  // it must stay settled, not just pass through rest
    }
  }
  EXPECT_LE(worstStretch, 0.03f);
  ASSERT_GE(settledAt, 0.0f);
  EXPECT_LE(settledAt, 3.0f);
  // The rope carries the weight: the body stays under the pin instead of falling away.
  EXPECT_NEAR(s.body.position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(s.body.position().y, -kRopeLength, 0.03f * kRopeLength);
}

TEST(RopeDynamic, SwingingMassIsPulledAlongAnArc) {
  HangingMass s;
  s.body.setVelocity({3.0f, 0.0f, 0.0f});
  float highest = s.body.position().y;
  float furthestX = 0.0f;
  float endFurthestX = 0.0f;
  bool turnedBack = false;
  for (int frame = 0; frame < 150; ++frame) {
    s.frame();
    const float distance = glm::length(s.body.position());
    ASSERT_LE(distance, kRopeLength * 1.03f) << "frame " << frame;
    ASSERT_GE(distance, kRopeLength * 0.97f) << "frame " << frame;  // a swinging mass keeps the rope taut
    highest = std::max(highest, s.body.position().y);
    furthestX = std::max(furthestX, s.body.position().x);
    endFurthestX = std::max(endFurthestX, s.rope->particles()[28].position.x);
    turnedBack = turnedBack || s.body.velocity().x < 0.0f;
  }
  // A free body would only fall; held by the rope it climbs about v²/2g = 0.46 m and swings back.
  EXPECT_GT(highest, -kRopeLength + 0.35f);
  EXPECT_TRUE(turnedBack);
  // The swing drags the rope's lower end along with it.
  EXPECT_GT(endFurthestX, 0.8f * furthestX);
}

TEST(RopeDynamic, MovingBodyDragsAFreeRopeAndPaysForIt) {
  RopeSettings settings;
  settings.gravity = glm::vec3(0.0f);
  settings.damping = 0.0f;
  RopeWorld world(settings);
  auto rope = RopeSimulation::create(RopeDesc::straight({-2.9f, 0, 0}, {0, 0, 0}, 30, 3.0f, 0.04f));
  world.addRope(*rope);
  PointMassBody body({0, 0, 0}, 10.0f);
  body.setGravity(false);
  body.setVelocity({2.0f, 0.0f, 0.0f});
  const std::array<int, 1> end{29};
  rope->addTie(end)->setDynamicTarget(&body);

  float longest = 0.0f;
  for (int frame = 0; frame < 50; ++frame) {
    world.step(kStep);
    body.integrate(kStep);
    longest = std::max(longest, glm::distance(rope->particles()[0].position, body.position()));
  }
  // The body drags the whole rope along, 3 kg of it behind 10 kg, and slows down for it (to
  // about 2 · 10 / 13 = 1.54 m/s once the rope moves with it). The rope never gets longer than
  // it is; once it moves with the body it may run slack.
  EXPECT_GT(rope->particles()[0].position.x, -2.9f + 1.0f);
  EXPECT_GT(rope->particles()[0].velocity.x, 1.0f);
  EXPECT_LT(body.velocity().x, 1.8f);
  EXPECT_GT(body.velocity().x, 1.4f);
  EXPECT_LE(longest, 2.9f * 1.03f);
}

TEST(RopeDynamic, BodyHungOffCentreTurnsUntilItsCentreHangsBelow) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  const glm::vec3 lever(0.3f, 0.2f, 0.0f);
  RigidBoxBody body(glm::vec3(0.0f, -2.9f, 0.0f) - lever, 5.0f, {0.4f, 0.3f, 0.1f});
  const std::array<int, 1> top{0};
  const std::array<int, 1> bottom{29};
  rope->addTie(top)->setStaticTarget({});
  rope->addTie(bottom)->setDynamicTarget(&body);

  for (int frame = 0; frame < 1000; ++frame) {  // 20 s
    world.step(kStep);
    body.integrate(kStep);
  }
  // Gravity turns the body until its centre is straight below where the rope holds it.
  const glm::vec3 hold = body.worldPoint(lever);
  EXPECT_NEAR(body.position().x, hold.x, 0.02f);
  EXPECT_LT(body.position().y, hold.y - 0.3f);
  EXPECT_NEAR(glm::distance(rope->particles()[29].position, hold), 0.0f, 1e-4f);
  EXPECT_LT(glm::length(body.angularVelocity()), 0.05f);
}

TEST(RopeDynamic, KinematicBodyIsFollowedAndNeverPushed) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  PointMassBody pin({0, 0, 0}, 0.0f);  // mass 0: kinematic
  pin.setVelocity({1.0f, 0.0f, 0.0f});
  const std::array<int, 1> top{0};
  rope->addTie(top)->setDynamicTarget(&pin);
  for (int frame = 0; frame < 50; ++frame) {
    world.step(kStep);
    pin.integrate(kStep);
    ASSERT_NEAR(glm::distance(rope->particles()[0].position, pin.position()), 0.0f, 1e-5f) << "frame " << frame;
  }
  EXPECT_EQ(pin.impulseCalls, 0);
  EXPECT_NEAR(pin.position().x, 1.0f, 1e-4f);
}

TEST(RopeDynamic, BodyThatNothingPullsFallsAsIfFree) {
  // A one-particle rope riding on the body has no constraint to pull with. The body moves the way
  // the rope integrates it (gravity substep by substep): it falls g t²/2 + g t h / 2 and its
  // velocity over each step is that step's average, with the speed it gains carried on.
  RopeWorld world;
  auto rope = RopeSimulation::create(RopeDesc::straight({0, 0, 0}, {0, 0, 0}, 1, 0.01f, 0.04f));
  world.addRope(*rope);
  PointMassBody held({0, 0, 0}, 2.0f);
  const std::array<int, 1> only{0};
  rope->addTie(only)->setDynamicTarget(&held);
  const float h = kStep / static_cast<float>(world.settings().substeps);
  for (int frame = 1; frame <= 50; ++frame) {
    world.step(kStep);
    held.integrate(kStep);
    const float t = kStep * static_cast<float>(frame);
    ASSERT_NEAR(held.position().y, -(0.5f * 9.81f * t * t + 0.5f * 9.81f * t * h), 1e-3f) << "frame " << frame;
    ASSERT_NEAR(held.velocity().y, -9.81f * (t - 0.5f * (kStep - h)), 3e-3f) << "frame " << frame;
  }
  EXPECT_EQ(held.position().x, 0.0f);
  EXPECT_EQ(rope->particles()[0].position, held.position());
}

TEST(RopeDynamic, TearingTheTopElementDropsTheBodyWithTheRope) {
  HangingMass s;
  for (int frame = 0; frame < 50; ++frame) s.frame();
  ASSERT_TRUE(s.rope->tear(0));
  s.rope->rebuildConstraints();
  const float y0 = s.body.position().y;
  for (int frame = 0; frame < 25; ++frame) s.frame();  // 0.5 s: a free fall of 1.23 m
  EXPECT_NEAR(s.body.position().y, y0 - 0.5f * 9.81f * 0.25f, 0.1f);
  // The lower part stays a rope: it falls with the body, element lengths unchanged.
  EXPECT_NEAR(glm::distance(s.rope->particles()[1].position, s.body.position()), 2.8f, 0.03f);
  EXPECT_LT(s.rope->particles()[1].position.y, -1.0f);
  EXPECT_EQ(s.rope->particles()[0].position, glm::vec3(0.0f));
}

/// A body whose physics went bad (a NaN position): the rope must not take the NaN in.
class BrokenBody : public PointMassBody {
 public:
  using PointMassBody::PointMassBody;
  glm::vec3 position() const override { return broken ? glm::vec3(NAN) : PointMassBody::position(); }
  bool broken = false;
};

TEST(RopeDynamic, BodyWithANonFiniteStateIsLetGo) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  BrokenBody body({0, -2.9f, 0}, 10.0f);
  const std::array<int, 1> top{0};
  const std::array<int, 1> bottom{29};
  rope->addTie(top)->setStaticTarget({});
  rope->addTie(bottom)->setDynamicTarget(&body);
  for (int frame = 0; frame < 10; ++frame) {
    world.step(kStep);
    body.integrate(kStep);
  }
  body.broken = true;
  LogCapture log;
  for (int frame = 0; frame < 10; ++frame) world.step(kStep);
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);  // said once, not every step
  EXPECT_TRUE(log.contains("not finite"));
  for (const RopeParticle& p : rope->particles()) ASSERT_TRUE(std::isfinite(p.position.x + p.position.y + p.position.z));
  EXPECT_EQ(body.impulseCalls, 10);  // only from the good steps
}

}  // namespace
}  // namespace engine
