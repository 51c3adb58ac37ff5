// Nothing the rope hands to physics is ever non-finite or wild, whatever state a body or a target
// is in.

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "RopeTestBodies.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using ropetest::kStep;

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// A body in whatever state the test puts it, that writes down what it is handed.
class StateBody : public RopeBodyLink {
 public:
  glm::vec3 position() const override { return at; }
  glm::vec3 velocity() const override { return speed; }
  float inverseMass() const override { return 1.0f / 11.0f; }
  glm::vec3 angularVelocity() const override { return spin; }
  glm::mat3 inverseInertiaWorld() const override { return glm::mat3(10.0f); }
  void applyImpulse(const glm::vec3& impulse, const glm::vec3& point) override {
    ++calls;
    allFinite = allFinite && finite(impulse) && finite(point);
  }
  void applyAngularImpulse(const glm::vec3& impulse) override {
    ++calls;
    allFinite = allFinite && finite(impulse);
  }

  glm::vec3 at{0.0f, -2.9f, 0.0f};
  glm::vec3 speed{0.0f};
  glm::vec3 spin{0.0f};
  int calls = 0;
  bool allFinite = true;
};

struct BadState {
  const char* name;
  glm::vec3 at;
  glm::vec3 speed;
  glm::vec3 spin;
};

class RopeBadBody : public ::testing::TestWithParam<BadState> {};

// A body whose physics blew up: states met in long autoplays (a body 3e19 m out moving at 2e21
// m/s) made every distance the rope squared overflow, and the impulse it handed back was NaN.
// Such a body is let go, said once; the rope stays finite and hands back nothing non-finite.
TEST_P(RopeBadBody, IsLetGoAndHandedNothingNonFinite) {
  const BadState& c = GetParam();
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  StateBody body;
  const std::array<int, 1> top{0};
  const std::array<int, 1> bottom{29};
  rope->addTie(top)->setStaticTarget({});
  rope->addTie(bottom)->setDynamicTarget(&body);
  for (int frame = 0; frame < 10; ++frame) world.step(kStep);
  ASSERT_GT(body.calls, 0);
  body.at = c.at;
  body.speed = c.speed;
  body.spin = c.spin;
  const int before = body.calls;
  LogCapture log;
  for (int frame = 0; frame < 10; ++frame) world.step(kStep);
  EXPECT_TRUE(body.allFinite);
  EXPECT_EQ(body.calls, before);
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("the rope lets go of it"));
  for (const RopeParticle& p : rope->particles()) ASSERT_TRUE(finite(p.position) && finite(p.velocity));
  // Back in the level, the rope takes it again.
  body.at = {0.0f, -2.9f, 0.0f};
  body.speed = body.spin = glm::vec3(0.0f);
  for (int frame = 0; frame < 5; ++frame) world.step(kStep);
  EXPECT_GT(body.calls, before);
  EXPECT_TRUE(body.allFinite);
}

INSTANTIATE_TEST_SUITE_P(
    States, RopeBadBody,
    ::testing::Values(BadState{"Exploded", {-3.2e19f, 1.7e19f, 0.0f}, {-2.0e21f, 1.1e21f, 0.0f}, {0.0f, 0.0f, 5.0e21f}},
                      BadState{"FarOut", {0.0f, 3.0e19f, 0.0f}, glm::vec3(0.0f), glm::vec3(0.0f)},
                      BadState{"Flung", {0.0f, -2.9f, 0.0f}, {0.0f, 2.0e5f, 0.0f}, glm::vec3(0.0f)},
                      BadState{"Spinning", {0.0f, -2.9f, 0.0f}, glm::vec3(0.0f), {0.0f, 0.0f, 1.0e5f}},
                      BadState{"NotANumber", {0.0f, -2.9f, 0.0f}, {NAN, 0.0f, 0.0f}, glm::vec3(0.0f)}),
    [](const auto& param) { return std::string(param.param.name); });

// A static target's pose that is not a place (not finite, or out of all bounds) is ignored: the
// rope keeps its end where it was and says so once.
TEST(RopeSafety, StaticTargetWithoutAPlaceKeepsTheRopeWhereItWas) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  const std::array<int, 1> top{0};
  RopeTie& pin = *rope->addTie(top);
  pin.setStaticTarget({{0.5f, 0.0f, 0.0f}, {1, 0, 0, 0}});
  world.step(kStep);
  LogCapture log;
  for (const RopePose& bad : {RopePose{{NAN, 0.0f, 0.0f}, {1, 0, 0, 0}}, RopePose{{1e30f, 0.0f, 0.0f}, {1, 0, 0, 0}},
                              RopePose{{0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}}}) {
    pin.setTargetPose(bad);
    for (int frame = 0; frame < 5; ++frame) world.step(kStep);
  }
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  for (const RopeParticle& p : rope->particles()) ASSERT_TRUE(finite(p.position) && finite(p.velocity));
  EXPECT_NEAR(glm::distance(rope->particles()[0].position, glm::vec3(0.0f)), 0.0f, 1e-6f);
}

// Code moved the body 5 m away from where the rope holds it (a teleport, a reset that forgot the
// rope). The rope reels it in, toward the pin at maxAnchorSpeed at most, instead of snapping it
// back: no step changes the body's speed by more than that (and gravity), and it is never thrown
// faster than twice that (a body reeled in from 5.8 m to 2.9 m swings round faster, as a skater
// pulling in the arms).
TEST(RopeSafety, BodyMovedAwayFromItsRopeIsReeledInNotFlung) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  ropetest::PointMassBody body({0.0f, -2.9f, 0.0f}, 11.0f);
  const std::array<int, 1> top{0};
  const std::array<int, 1> bottom{29};
  rope->addTie(top)->setStaticTarget({});
  rope->addTie(bottom)->setDynamicTarget(&body);
  for (int frame = 0; frame < 25; ++frame) {
    world.step(kStep);
    body.integrate(kStep);
  }
  ropetest::PointMassBody moved({5.0f, -2.9f, 0.0f}, 11.0f);
  moved.setVelocity(body.velocity());
  body = moved;
  const float most = world.settings().maxAnchorSpeed;
  float fastest = 0.0f;
  float biggestChange = 0.0f;
  for (int frame = 0; frame < 150; ++frame) {
    const glm::vec3 before = body.velocity();
    world.step(kStep);
    body.integrate(kStep);
    fastest = std::max(fastest, glm::length(body.velocity()));
    biggestChange = std::max(biggestChange, glm::length(body.velocity() - before));
  }
  EXPECT_LE(biggestChange, most + 2.0f * 9.81f * kStep);
  EXPECT_LE(fastest, 2.0f * most);
  EXPECT_LE(glm::length(body.position()), 2.9f * 1.03f);
  for (const RopeParticle& p : rope->particles()) ASSERT_TRUE(finite(p.position));
}

}  // namespace
}  // namespace engine
