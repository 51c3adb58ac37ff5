// Rope::resetToRest: a new attempt at a level starts with the rope calm, whatever it was doing.

#include <cmath>

#include <gtest/gtest.h>

#include "RopeComponentScene.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using ropetest::FakeBody;
using ropetest::HangingScene;

float fastestParticle(const Rope& rope) {
  float fastest = 0.0f;
  for (const RopeParticle& p : rope.simulation()->particles()) fastest = std::max(fastest, glm::length(p.velocity));
  return fastest;
}

/// The scene after a wild minute: the character swinging hard under a pin that jumped.
struct Swung : HangingScene {
  GameObject& spine = world.createObject("Spine");
  FakeBody& body = spine.addComponent<FakeBody>(11.0f);

  Swung() {
    spine.transform().setPosition({0.0f, -2.9f, 0.0f});
    bottom->setTarget(&spine);
    run(0.2f);
    body.setVelocity({4.0f, 2.0f, 0.0f});
    run(0.5f);
    pin.transform().setPosition({1.5f, 0.5f, 0.0f});  // a jump, being caught up
    run(0.04f);
  }
};

// The game's reset: the pin back at its place, the character placed 3 m below it and the rope's
// second attachment pointed at it anew.
TEST(RopeReset, RetargetedRopeLiesStraightUnderItsPinAndStaysCalm) {
  Swung s;
  ASSERT_GT(fastestParticle(*s.rope), 1.0f);
  const glm::vec3 pinAt{-1.0f, 0.0f, 0.0f};
  s.pin.transform().setPosition(pinAt);
  GameObject& character = s.world.createObject("Character");
  character.transform().setPosition(pinAt - glm::vec3(0.0f, 3.0f, 0.0f));
  FakeBody& calm = character.addComponent<FakeBody>(11.0f);
  s.bottom->setTarget(&character);
  s.rope->rebuildConstraints();
  ASSERT_TRUE(s.rope->resetToRest());

  for (size_t i = 0; i < s.rope->particleCount(); ++i) {
    EXPECT_NEAR(glm::distance(s.rope->particlePosition(i), pinAt - glm::vec3(0.0f, 0.1f * static_cast<float>(i), 0.0f)),
                0.0f, 1e-5f)
        << i;
  }
  EXPECT_EQ(fastestParticle(*s.rope), 0.0f);

  // A second on, nothing moved: the rope holds the character where it was put, 0.1 above its
  // centre, and the pin's end did not go chasing where the pin had been.
  s.run(1.0f);
  EXPECT_LT(glm::length(calm.velocity()), 0.01f);
  EXPECT_NEAR(glm::distance(character.transform().position(), pinAt - glm::vec3(0.0f, 3.0f, 0.0f)), 0.0f, 0.005f);
  EXPECT_NEAR(glm::distance(s.rope->particlePosition(0), pinAt), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(s.rope->particlePosition(29), character.transform().position() + glm::vec3(0.0f, 0.1f, 0.0f)),
              0.0f, 0.005f);
  EXPECT_LT(fastestParticle(*s.rope), 0.01f);
}

struct LayoutCase {
  const char* name;
  glm::vec3 body;       ///< where the held body is, the pin at the origin
  glm::vec3 lastAt;     ///< where the rope's last particle must lie
  float spacing;        ///< between particles along the rope
};

class RopeResetLayout : public ::testing::TestWithParam<LayoutCase> {};

// Between the pin and the body the rope lies straight; where the body is farther than the rope
// is long the rope stops short (the body is held there), where it is nearer the rope lies slack.
TEST_P(RopeResetLayout, RopeLiesOnTheWayFromThePinToTheBody) {
  const LayoutCase& c = GetParam();
  HangingScene s;
  s.run(0.1f);
  GameObject& target = s.world.createObject("Body");
  target.transform().setPosition(c.body);
  target.addComponent<FakeBody>(5.0f);
  s.bottom->setTarget(&target);
  ASSERT_TRUE(s.rope->resetToRest());
  const glm::vec3 way = glm::normalize(c.body);
  for (size_t i = 0; i < s.rope->particleCount(); ++i) {
    EXPECT_NEAR(glm::distance(s.rope->particlePosition(i), way * (c.spacing * static_cast<float>(i))), 0.0f, 1e-4f) << i;
  }
  EXPECT_NEAR(glm::distance(s.rope->particlePosition(29), c.lastAt), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RopeResetLayout,
    ::testing::Values(LayoutCase{"Farther", {3.0f, -4.0f, 0.0f}, {1.74f, -2.32f, 0.0f}, 0.1f},
                      LayoutCase{"AsLongAsTheRope", {0.0f, -2.9f, 0.0f}, {0.0f, -2.9f, 0.0f}, 0.1f},
                      LayoutCase{"Nearer", {1.74f, 0.0f, 0.0f}, {1.74f, 0.0f, 0.0f}, 0.06f}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RopeReset, FreeEndHangsStraightDownFromThePin) {
  HangingScene s;
  s.bottom->setTarget(nullptr);
  s.run(0.1f);
  s.pin.transform().setPosition({0.5f, 0.0f, 0.0f});
  s.run(0.4f);  // swinging after the pin
  ASSERT_GT(fastestParticle(*s.rope), 0.1f);
  ASSERT_TRUE(s.rope->resetToRest());
  for (size_t i = 0; i < s.rope->particleCount(); ++i) {
    EXPECT_NEAR(glm::distance(s.rope->particlePosition(i), glm::vec3(0.5f, -0.1f * static_cast<float>(i), 0.0f)), 0.0f,
                1e-5f)
        << i;
  }
  s.run(0.5f);
  EXPECT_LT(fastestParticle(*s.rope), 0.01f);
}

// The map the solver sits in moved since the last step: the rope is laid out where it belongs
// now and is not carried by that move afterwards.
TEST(RopeReset, SolverMovedSinceTheLastStepCarriesNothingAfterwards) {
  HangingScene s;
  s.bottom->setTarget(nullptr);
  s.run(0.1f);
  s.solverObject.transform().setPosition({0.0f, 2.0f, 0.0f});
  s.pin.transform().setPosition({0.0f, 1.0f, 0.0f});
  ASSERT_TRUE(s.rope->resetToRest());
  s.run(0.02f);
  EXPECT_NEAR(glm::distance(s.rope->particlePosition(0), glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(s.rope->particlePosition(29), glm::vec3(0.0f, 1.0f - 2.9f, 0.0f)), 0.0f, 1e-3f);
}

TEST(RopeReset, UnbuiltRopeRefuses) {
  World world;
  GameObject& o = world.createObject("Rope");
  Rope& rope = o.addComponent<Rope>();
  Rope::Settings bad;
  bad.particleCount = 0;
  rope.setSettings(bad);
  LogCapture log;
  rope.build();
  EXPECT_FALSE(rope.resetToRest());
  EXPECT_TRUE(log.contains("rope 'Rope': cannot lay it out at rest: the rope was not built"));
}

}  // namespace
}  // namespace engine
