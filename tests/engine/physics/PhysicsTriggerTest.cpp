/*
 * Checks when trigger shapes report, and that they never push. A parameterised suite goes through
 * combinations of body types for one overlapping step; the remaining tests follow single overlaps
 * through falling, moving, disabling, destroying and turning solid shapes into triggers. All of
 * them use PhysicsScene: run() steps the world by 0.02 s and logs its events, while about() and
 * lastStep() pick out one pair. A lasting overlap gives one enter and then silence until its exit.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace engine::test {
namespace {

using T = ContactEventType;

// One row of the table: two bodies, which of their boxes is a trigger, and what the pair must
// report.
struct TriggerRule {
  const char* name;
  BodyType typeA;
  bool triggerA;
  BodyType typeB;
  bool triggerB;
  std::vector<T> expected;  // reports of the pair in the first step
};

class TriggerRuleTest : public PhysicsScene, public ::testing::WithParamInterface<TriggerRule> {};

// Two overlapping boxes, gravity off: which pairs report what.
TEST_P(TriggerRuleTest, FirstStepOfAnOverlap) {
  const TriggerRule& rule = GetParam();
  // Boxes of half extent 0.5 with centres 0.5 apart share the range x = 0 to 0.5, so every row
  // starts with a clear overlap and differs only in its rules.
  const BodyId a = body(rule.typeA, glm::vec3(0.0f));
  const BodyId b = body(rule.typeB, glm::vec3(0.5f, 0.0f, 0.0f));
  world.setGravityEnabled(a, false);
  world.setGravityEnabled(b, false);
  const ShapeId sa = box(a, glm::vec3(0.5f), rule.triggerA);
  const ShapeId sb = box(b, glm::vec3(0.5f), rule.triggerB);
  run(1);
  EXPECT_EQ(types(about(sa, sb)), rule.expected);
}

// Two static bodies report nothing, even when both are triggers. As soon as one body can move,
// kinematic included, the pair gives one TriggerEnter, whichever side holds the trigger. The row
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerRuleTest,
    ::testing::Values(TriggerRule{"StaticTriggerStaticSolid", BodyType::Static, true, BodyType::Static, false, {}},
                      TriggerRule{"StaticTriggerStaticTrigger", BodyType::Static, true, BodyType::Static, true, {}},
                      TriggerRule{"StaticTriggerKinematicSolid", BodyType::Static, true, BodyType::Kinematic, false,
                                  {T::TriggerEnter}},
                      TriggerRule{"KinematicTriggerStaticSolid", BodyType::Kinematic, true, BodyType::Static, false,
                                  {T::TriggerEnter}},
                      TriggerRule{"KinematicTriggerKinematicTrigger", BodyType::Kinematic, true, BodyType::Kinematic,
                                  true, {T::TriggerEnter}},
                      TriggerRule{"StaticTriggerDynamicSolid", BodyType::Static, true, BodyType::Dynamic, false,
                                  {T::TriggerEnter}},
                      TriggerRule{"DynamicTriggerStaticSolid", BodyType::Dynamic, true, BodyType::Static, false,
                                  {T::TriggerEnter}},
                      TriggerRule{"DynamicTriggerDynamicSolid", BodyType::Dynamic, true, BodyType::Dynamic, false,
                                  {T::TriggerEnter}}),
    [](const auto& p) { return std::string(p.param.name); });

class TriggerTest : public PhysicsScene {};

TEST_F(TriggerTest, ABodyFallsThroughATriggerUntouchedAndReportsEnterThenExit) {
  // The ball touches the zone from y = 0.75 down to -0.75. It falls 2.75 to the lower end in about
  // 0.75 s, near step 38, so the exit lies well within the 50 steps.
  const ShapeId zone = box(body(BodyType::Static, glm::vec3(0.0f, 0.0f, 0.0f)), glm::vec3(2.0f, 0.5f, 2.0f), true);
  const BodyId ball = body(BodyType::Dynamic, glm::vec3(0.0f, 2.0f, 0.0f));
  const ShapeId ballShape = sphere(ball, 0.25f);
  run(50);
  // Free fall for exactly one second, as if the zone were not there.
  EXPECT_NEAR(world.linearVelocity(ball).y, -9.81f, 1e-3f);
  EXPECT_EQ(types(about(zone, ballShape)), (std::vector<T>{T::TriggerEnter, T::TriggerExit}));
  const std::vector<Recorded> seen = about(zone, ballShape);
  // The ball's centre reaches y = 0.75 (touching the zone's top) after about 0.51 s.
  EXPECT_GE(seen[0].step, 25u);
  EXPECT_LE(seen[0].step, 28u);
}

TEST_F(TriggerTest, KinematicBodyMovedThroughAStaticTriggerEntersAndLeavesOnce) {
  const ShapeId zone = box(body(BodyType::Static, glm::vec3(0.0f)), glm::vec3(0.5f), true);
  const BodyId pin = body(BodyType::Kinematic, glm::vec3(-2.0f, 0.0f, 0.0f));
  const ShapeId pinShape = sphere(pin, 0.1f);
  std::vector<int> enterAt, exitAt;
  for (int i = 1; i <= 40; ++i) {
    // The offset of 0.05 keeps the positions away from the limits at -0.6 and 0.6: step 14 is at
    // -0.65 and step 15 at -0.55. Rounding therefore cannot shift the result by a step.
    world.setBodyPose(pin, Pose{glm::vec3(-2.05f + 0.1f * static_cast<float>(i), 0.0f, 0.0f)});
    run(1);
    // Anything that is not an enter lands in exitAt, so an unexpected kind of report would show up
    // there as an extra entry.
    for (T t : lastStep(zone, pinShape)) (t == T::TriggerEnter ? enterAt : exitAt).push_back(i);
  }
  // Overlap means x in (-0.6, 0.6): from step 15 (x = -0.55) to step 26 (x = 0.55).
  EXPECT_EQ(enterAt, std::vector<int>{15});
  EXPECT_EQ(exitAt, std::vector<int>{27});
}

TEST_F(TriggerTest, TriggerShapeOnABodyDoesNotHoldTheBodyUp) {
  const ShapeId floorShape = floor();
  const BodyId crate = body(BodyType::Dynamic, glm::vec3(0.0f, 1.0f, 0.0f));
  const ShapeId solid = box(crate, glm::vec3(0.25f));
  // At the start the sphere's lowest point is at y = 1 - 1 = 0, level with the floor. If triggers
  // pushed, the crate would stay at y = 1 and not sink to 0.25.
  const ShapeId aura = sphere(crate, 1.0f, true);
  run(60);
  // Resting on its solid box, not on the larger trigger sphere.
  EXPECT_NEAR(world.bodyPose(crate).position.y, 0.25f, 0.02f);
  EXPECT_EQ(types(about(floorShape, aura)).front(), T::TriggerEnter);
  EXPECT_EQ(lastStep(floorShape, solid), (std::vector<T>{T::ContactStay}));
  EXPECT_EQ(about(floorShape, aura).size(), 1u) << "triggers report no stays";
}

TEST_F(TriggerTest, DisablingOrRemovingATriggerEndsItsOverlaps) {
  const ShapeId zone = box(body(BodyType::Static, glm::vec3(0.0f)), glm::vec3(1.0f), true);
  const BodyId k1 = body(BodyType::Kinematic, glm::vec3(0.0f));
  const BodyId k2 = body(BodyType::Kinematic, glm::vec3(0.3f, 0.0f, 0.0f));
  const ShapeId s1 = sphere(k1, 0.2f);
  const ShapeId s2 = sphere(k2, 0.2f);
  run(1);
  ASSERT_EQ(lastStep(zone, s1), (std::vector<T>{T::TriggerEnter}));
  ASSERT_EQ(lastStep(zone, s2), (std::vector<T>{T::TriggerEnter}));
  // Disabling sends nothing by itself; the exits come out of the next step. Enabling again starts
  // a new overlap, so the same pair reports a second enter.
  world.setShapeEnabled(zone, false);
  run(1);
  EXPECT_EQ(lastStep(zone, s1), (std::vector<T>{T::TriggerExit}));
  EXPECT_EQ(lastStep(zone, s2), (std::vector<T>{T::TriggerExit}));
  world.setShapeEnabled(zone, true);
  run(1);
  EXPECT_EQ(lastStep(zone, s1), (std::vector<T>{T::TriggerEnter}));
  // The exit still carries the id of the destroyed shape, which is why it can be looked up by s1
  // afterwards. The other sphere is still inside and reports nothing.
  world.destroyShape(s1);
  run(1);
  EXPECT_EQ(lastStep(zone, s1), (std::vector<T>{T::TriggerExit}));
  EXPECT_TRUE(lastStep(zone, s2).empty());
}

TEST_F(TriggerTest, TurningASolidShapeIntoATriggerEndsTheContactAndStartsAnOverlap) {
  const ShapeId floorShape = floor();
  const BodyId crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  const ShapeId crateShape = box(crate, glm::vec3(0.5f));
  run(10);
  world.setShapeTrigger(crateShape, true);
  run(1);
  // Both reports come from the same step, the exit first, so a listener sees the contact closed
  // before the overlap opens. One step of free fall is only about 0.004, so the shapes still
  // touch.
  EXPECT_EQ(lastStep(floorShape, crateShape), (std::vector<T>{T::ContactExit, T::TriggerEnter}));
}

TEST_F(TriggerTest, TriggerOnADynamicBodyFollowsItAfterEveryStep) {
  const BodyId ball = body(BodyType::Dynamic, glm::vec3(0.0f, 3.0f, 0.0f));
  const ShapeId sensor = sphere(ball, 0.2f, true);
  // Here the trigger moves and the solid zone stands still. The sensor overlaps it from y = 0.3 to
  // -0.3, roughly steps 37 to 42, at about 0.15 per step, so several steps see the overlap.
  const ShapeId zone = box(body(BodyType::Static, glm::vec3(0.0f)), glm::vec3(1.0f, 0.1f, 1.0f));
  run(50);
  // By the last step the ball falls almost 0.2 per step. A sensor pose left over from before the
  // step would miss this tolerance by far.
  EXPECT_NEAR(world.shapeWorldPose(sensor).position.y, world.bodyPose(ball).position.y, 1e-6f);
  EXPECT_EQ(types(about(zone, sensor)), (std::vector<T>{T::TriggerEnter, T::TriggerExit}));
}

}  // namespace
}  // namespace engine::test
