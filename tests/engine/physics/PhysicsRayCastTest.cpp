/*
 * Tests ray casts against a fixed set of static shapes: which shape is hit first, at what distance
 * and with what normal. Most rules are rows of a table that run through one test body, with shapes
 * looked up by a Target key because their ids exist only once the scene is built. Separate tests
 * cover filters, user data, non-finite input, and rays cast at bodies that were moved or turned.
 */
#include <cmath>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/core/Log.h"

namespace engine::test {
namespace {

enum class Target { None, Box, RotatedBox, TriggerSphere, CapsuleX, DisabledBox, Twin1 };

// For rows that expect None, `distance` and `normal` are not looked at. `distance` is in world
// units, whatever the length of `direction`.
struct RayCase {
  const char* name;
  glm::vec3 origin;
  glm::vec3 direction;
  float maxDistance;
  bool hitTriggers;
  Target expected;
  float distance;  // when hit
  glm::vec3 normal;
};

// Along +x from the origin: a disabled box at x = 2.5, a box at x = 5 (half extent 1), a trigger
// sphere at x = 10 (radius 1). Elsewhere: a box turned 45 degrees about z at (0, 10, 0), a capsule
// along x at (0, -10, 0) (radius 0.5, 3 long), and two equal boxes side by side at z = 10.
class RayScene : public PhysicsScene {
 protected:
  RayScene() {
    shapes[Target::DisabledBox] = box(body(BodyType::Static, glm::vec3(2.5f, 0.0f, 0.0f)), glm::vec3(0.25f));
    world.setShapeEnabled(shapes[Target::DisabledBox], false);
    shapes[Target::Box] = box(body(BodyType::Static, glm::vec3(5.0f, 0.0f, 0.0f)), glm::vec3(1.0f));
    shapes[Target::TriggerSphere] = sphere(body(BodyType::Static, glm::vec3(10.0f, 0.0f, 0.0f)), 1.0f, true);
    BodyDef turned;
    turned.type = BodyType::Static;
    turned.pose = Pose{glm::vec3(0.0f, 10.0f, 0.0f), glm::angleAxis(0.78539816f, glm::vec3(0.0f, 0.0f, 1.0f))};
    ShapeDef boxDef;
    boxDef.geometry = ShapeGeometry::box(glm::vec3(1.0f));
    shapes[Target::RotatedBox] = world.createShape(world.createBody(turned), boxDef);
    ShapeDef capsule;
    capsule.geometry = ShapeGeometry::capsule(0.5f, 3.0f, Axis::X);
    shapes[Target::CapsuleX] = world.createShape(body(BodyType::Static, glm::vec3(0.0f, -10.0f, 0.0f)), capsule);
    // Created before its neighbour, which the tie row relies on: this twin must have the smaller
    // shape id. The two boxes share the face at x = 0, where that ray comes down.
    shapes[Target::Twin1] = box(body(BodyType::Static, glm::vec3(-0.5f, 0.0f, 10.0f)), glm::vec3(0.5f));
    box(body(BodyType::Static, glm::vec3(0.5f, 0.0f, 10.0f)), glm::vec3(0.5f));
  }
  std::map<Target, ShapeId> shapes;
};

class RayRuleTest : public RayScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayRuleTest, NearestHit) {
  const RayCase& c = GetParam();
  RayFilter filter;
  filter.hitTriggers = c.hitTriggers;
  const std::optional<RayHit> hit = world.rayCast(c.origin, c.direction, c.maxDistance, filter);
  if (c.expected == Target::None) {
    // The message is evaluated only when the check fails, that is when there is a hit, so `hit->`
    // does not touch an empty optional.
    EXPECT_FALSE(hit.has_value()) << "hit shape index " << hit->shape.index;
    return;
  }
  ASSERT_TRUE(hit.has_value());
  // Operator[] would insert a null id for a missing key, so a new Target needs its shape stored in
  // the RayScene constructor.
  EXPECT_EQ(hit->shape, shapes[c.expected]);
  EXPECT_EQ(hit->body, world.shapeBody(hit->shape));
  EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-4f);
  // Normalised because the distance does not scale with the direction: 3 * kX with distance 4
  // gives x = 4, not 12. The zero direction is not divided here, as its row expects None and has
  // returned above.
  const glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
  EXPECT_NEAR(glm::length(hit->point - expectedPoint), 0.0f, 1e-4f);
}

// The turned box has its lowest corner this far below its centre. At x = 0.3 its lower edge is at
// y = 10 - kSqrt2 + 0.3, so a ray starting at y = 0.5 travels 9.8 - kSqrt2.
constexpr float kSqrt2 = 1.41421356f;
constexpr float kHalfSqrt2 = 0.70710678f;
const glm::vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// The near box face is at x = 4: a limit of 4.0 still hits, 3.99 does not. A start inside a shape
// does not hit that shape, so from x = 5 the ray goes on to the trigger sphere's surface at x = 9,
// distance 4. A start on a face hits at distance 0 heading in and misses heading out. The
// capsule's length of 3 includes its caps: the end is at x = 1.5, which is 3.5 from x = 5.
INSTANTIATE_TEST_SUITE_P(
    Rules, RayRuleTest,
    ::testing::Values(
        RayCase{"SkipsDisabledHitsNearestBox", {0, 0, 0}, kX, 100, true, Target::Box, 4.0f, -kX},
        RayCase{"UnnormalisedDirection", {0, 0, 0}, 3.0f * kX, 100, true, Target::Box, 4.0f, -kX},
        RayCase{"ExactlyAtMaxDistance", {0, 0, 0}, kX, 4.0f, true, Target::Box, 4.0f, -kX},
        RayCase{"JustShortOfIt", {0, 0, 0}, kX, 3.99f, true, Target::None, 0, {}},
        RayCase{"ZeroLengthHitsNothing", {0, 0, 0}, kX, 0.0f, true, Target::None, 0, {}},
        RayCase{"NegativeLengthHitsNothing", {0, 0, 0}, kX, -5.0f, true, Target::None, 0, {}},
        RayCase{"ZeroDirectionHitsNothing", {0, 0, 0}, {0, 0, 0}, 100, true, Target::None, 0, {}},
        RayCase{"StartsInsideBoxNotHitHitsTriggerBehind", {5, 0, 0}, kX, 100, true, Target::TriggerSphere, 4.0f, -kX},
        RayCase{"StartsInsideBoxTriggersOff", {5, 0, 0}, kX, 100, false, Target::None, 0, {}},
        RayCase{"StartsOnBoxFaceHeadingOut", {6, 0, 0}, kX, 100, false, Target::None, 0, {}},
        RayCase{"StartsOnBoxFaceHeadingIn", {4, 0, 0}, kX, 100, true, Target::Box, 0.0f, -kX},
        RayCase{"StartsInsideTriggerSphere", {10, 0, 0}, -kX, 100, true, Target::Box, 4.0f, kX},
        RayCase{"SphereFromAbove", {10, 5, 0}, -kY, 100, true, Target::TriggerSphere, 4.0f, kY},
        RayCase{"RotatedBoxFace", {0.3f, 0.5f, 0}, kY, 100, true, Target::RotatedBox, 9.8f - kSqrt2, {kHalfSqrt2, -kHalfSqrt2, 0}},
        RayCase{"CapsuleSide", {0.5f, -5, 0}, -kY, 100, true, Target::CapsuleX, 4.5f, kY},
        RayCase{"CapsuleCapEnd", {5, -10, 0}, -kX, 100, true, Target::CapsuleX, 3.5f, kX},
        RayCase{"CapsuleStartInside", {1.4f, -10, 0}, -kX, 100, true, Target::None, 0, {}},
        RayCase{"PointingAway", {0, 0, 0}, -kX, 100, true, Target::None, 0, {}},
        RayCase{"TieGoesToTheSmallerShapeId", {0, 5, 10}, -kY, 100, true, Target::Twin1, 4.5f, kY}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RayScene, IgnoredBodyIsSkipped) {
  RayFilter filter;
  filter.ignoreBody = world.shapeBody(shapes[Target::Box]);
  const std::optional<RayHit> hit = world.rayCast(glm::vec3(0.0f), kX, 100.0f, filter);
  ASSERT_TRUE(hit.has_value());
  // The sphere is a trigger and hitTriggers is not set here, so this also relies on the filter's
  // default reporting triggers.
  EXPECT_EQ(hit->shape, shapes[Target::TriggerSphere]);
}

TEST_F(RayScene, CarriesTheUserDataOfShapeAndBody) {
  // Two different values, so that a mix-up of shape and body data would show.
  world.setShapeUserData(shapes[Target::Box], 11);
  world.setBodyUserData(world.shapeBody(shapes[Target::Box]), 22);
  const std::optional<RayHit> hit = world.rayCast(glm::vec3(0.0f), kX, 100.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->shapeUserData, 11u);
  EXPECT_EQ(hit->bodyUserData, 22u);
}

TEST_F(RayScene, NonFiniteInputIsRefusedWithAWarning) {
  LogCapture capture;
  EXPECT_FALSE(world.rayCast(glm::vec3(NAN, 0, 0), kX, 100.0f).has_value());
  EXPECT_FALSE(world.rayCast(glm::vec3(0.0f), kX, NAN).has_value());
  EXPECT_EQ(capture.count(LogLevel::Warning), 2u);
}

TEST_F(PhysicsScene, RaySeesAKinematicBodyAtItsNewPoseBeforeTheStep) {
  const BodyId saw = body(BodyType::Kinematic, glm::vec3(0.0f, 0.0f, 0.0f));
  sphere(saw, 0.5f);
  // No step follows. At x = 3 the ray would miss the sphere at its old place by far; at the new
  // one it meets the top, y = 0.5, after 4.5.
  world.setBodyPose(saw, Pose{glm::vec3(3.0f, 0.0f, 0.0f)});
  const std::optional<RayHit> hit = world.rayCast(glm::vec3(0.0f, 5.0f, 0.0f) + glm::vec3(3.0f, 0, 0), -kY, 10.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsScene, RaySeesADynamicBodyWhereTheLastStepLeftIt) {
  const BodyId ball = body(BodyType::Dynamic, glm::vec3(0.0f, 0.0f, 0.0f));
  sphere(ball, 0.5f);
  run(25);
  const float y = world.bodyPose(ball).position.y;
  // Cast from below the falling ball, so the hit is its underside, one radius under the pose read
  // after the last step.
  const std::optional<RayHit> hit = world.rayCast(glm::vec3(0.0f, -20.0f, 0.0f), kY, 40.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, y - 0.5f, 1e-4f);
}

TEST_F(PhysicsScene, ShapeOffsetAndRotationOnTheBodyAreHonoured) {
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.gravity = false;
  def.pose = Pose{glm::vec3(0.0f), glm::angleAxis(1.5707963f, glm::vec3(0.0f, 0.0f, 1.0f))};
  const BodyId b = world.createBody(def);
  // Local +x of the body is world +y.
  const ShapeId s = box(b, glm::vec3(0.5f), false, glm::vec3(2.0f, 0.0f, 0.0f));
  // Ends up at y = -2, behind the first box. If the quarter turn went the other way, this one
  // would be hit instead; if it were ignored, both boxes would lie beside the ray.
  box(b, glm::vec3(0.1f), false, glm::vec3(-2.0f, 0.0f, 0.0f));
  const std::optional<RayHit> hit = world.rayCast(glm::vec3(0.0f, 10.0f, 0.0f), -kY, 20.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->shape, s);
  // The larger box is centred at world y = 2 with its top at 2.5, and 10 - 2.5 = 7.5.
  EXPECT_NEAR(hit->distance, 7.5f, 1e-4f);
}

}  // namespace
}  // namespace engine::test
