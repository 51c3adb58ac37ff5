/*
 * Checks the contact reports that the physics world issues after each step: one enter when two
 * shapes begin to touch, one stay for each further step, and one exit when they part. Tests bring
 * shapes into contact, then move, disable, destroy or retype one of them and compare the sequence
 * of reports for that pair. Such changes show up in the reports of the next step, so each check
 * runs at least one step first. The log gathers reports over many steps and is cleared where only
 * later ones matter.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace engine::test {
namespace {

using T = ContactEventType;

class ContactTest : public PhysicsScene {
 protected:
  /// A dynamic box resting on the floor after `settle` steps.
  void restBoxOnFloor(int settle = 60) {
    floorShape = floor();
    // Half height 0.5 at y = 0.5 starts the box exactly on the floor, so it settles without a
    // fall.
    crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
    crateShape = box(crate, glm::vec3(0.5f));
    run(settle);
  }
  // Filled in by restBoxOnFloor() or by the test itself; a test that uses neither must not read
  // them.
  ShapeId floorShape, crateShape;
  BodyId crate;
};

TEST_F(ContactTest, FallingBoxEntersOnceThenStaysEveryStepThenExits) {
  floorShape = floor();
  crate = body(BodyType::Dynamic, glm::vec3(0.0f, 2.0f, 0.0f));
  crateShape = box(crate, glm::vec3(0.5f));
  // The lower face starts 1.5 above the floor, and ten steps drop it only 9.81 * 0.0004 * 55,
  // about 0.22, so no contact may be reported yet.
  run(10);
  EXPECT_TRUE(about(floorShape, crateShape).empty()) << "still in the air";
  run(50);
  const std::vector<Recorded> seen = about(floorShape, crateShape);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().event.type, T::ContactEnter);
  // From the enter on: exactly one stay per step, no gaps, no exit while it rests.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].event.type, T::ContactStay) << "report " << i;
    EXPECT_EQ(seen[i].step, seen[i - 1].step + 1) << "report " << i;
  }
  // The last report comes from the latest step, so the contact has not silently stopped.
  EXPECT_EQ(seen.back().step, world.stepCount());
  EXPECT_NEAR(world.bodyPose(crate).position.y, 0.5f, 0.02f);

  const ContactEvent& stay = seen.back().event;
  EXPECT_EQ(stay.bodyA, world.shapeBody(stay.shapeA));
  EXPECT_EQ(stay.bodyB, world.shapeBody(stay.shapeB));
  // The normal runs from A to B: from the floor up to the crate, or the reverse.
  const float up = stay.shapeA == floorShape ? 1.0f : -1.0f;
  EXPECT_NEAR(stay.normal.y, up, 1e-3f);
  EXPECT_NEAR(stay.point.y, 0.0f, 0.02f);

  log.clear();
  world.setBodyPose(crate, Pose{glm::vec3(0.0f, 3.0f, 0.0f)});
  // The second step shows that the exit is not repeated. The crate was lifted to y = 3, far too
  // high to fall back within two steps.
  run(2);
  EXPECT_EQ(types(about(floorShape, crateShape)), (std::vector<T>{T::ContactExit}));
}

TEST_F(ContactTest, DisablingAShapeMidContactEndsItAtTheNextStep) {
  restBoxOnFloor();
  log.clear();
  ASSERT_TRUE(world.setShapeEnabled(crateShape, false));
  run(1);
  EXPECT_EQ(types(about(floorShape, crateShape)), (std::vector<T>{T::ContactExit}));
  run(5);
  EXPECT_EQ(about(floorShape, crateShape).size(), 1u) << "nothing after the exit while disabled";
}

TEST_F(ContactTest, DisableAndEnableBetweenTwoStepsIsAnExitAndANewEnter) {
  restBoxOnFloor();
  log.clear();
  world.setShapeEnabled(crateShape, false);
  world.setShapeEnabled(crateShape, true);
  // The two calls do not cancel out: the old contact ends and a new one begins within the same
  // step, with the exit reported first.
  run(1);
  EXPECT_EQ(lastStep(floorShape, crateShape), (std::vector<T>{T::ContactExit, T::ContactEnter}));
  run(1);
  EXPECT_EQ(lastStep(floorShape, crateShape), (std::vector<T>{T::ContactStay}));
}

TEST_F(ContactTest, DestroyingAShapeWhileReadingTheReportsEndsItsContactWithItsUserData) {
  restBoxOnFloor();
  world.setShapeUserData(crateShape, 77);
  run(1);
  log.clear();
  // Handlers may change the world while they walk the reports of the step.
  int seenStays = 0;
  // The shape is destroyed while its own report is being visited, so the list must stay readable
  // during the loop. The matching exit appears only in the next step's reports.
  for (const ContactEvent& e : world.events()) {
    if (e.type != T::ContactStay) continue;
    ++seenStays;
    ASSERT_TRUE(world.destroyShape(crateShape));
  }
  ASSERT_EQ(seenStays, 1);
  EXPECT_FALSE(world.isValid(crateShape));
  run(1);
  const std::vector<Recorded> seen = about(floorShape, crateShape);
  ASSERT_EQ(types(seen), (std::vector<T>{T::ContactExit}));
  const ContactEvent& exit = seen[0].event;
  // The shape is gone by now, yet the exit still carries its user data, so a listener can tell
  // what left. The crate may be on either side of the pair, hence the choice between A and B.
  EXPECT_EQ(exit.shapeA == crateShape ? exit.shapeUserDataA : exit.shapeUserDataB, 77u);
  // An exit has no touching point, so the field is zero.
  EXPECT_EQ(exit.point, glm::vec3(0.0f));
}

TEST_F(ContactTest, DestroyingABodyEndsTheContactsOfAllItsShapes) {
  floorShape = floor();
  crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  const ShapeId left = box(crate, glm::vec3(0.5f), false, glm::vec3(-1.0f, 0.0f, 0.0f));
  const ShapeId right = box(crate, glm::vec3(0.5f), false, glm::vec3(1.0f, 0.0f, 0.0f));
  run(30);
  EXPECT_EQ(lastStep(floorShape, left), (std::vector<T>{T::ContactStay}));
  EXPECT_EQ(lastStep(floorShape, right), (std::vector<T>{T::ContactStay}));
  // Removing the body also invalidates its shapes, and each of the two ends its own contact with
  // an exit in the next step.
  ASSERT_TRUE(world.destroyBody(crate));
  EXPECT_FALSE(world.isValid(left));
  run(1);
  EXPECT_EQ(lastStep(floorShape, left), (std::vector<T>{T::ContactExit}));
  EXPECT_EQ(lastStep(floorShape, right), (std::vector<T>{T::ContactExit}));
}

TEST_F(ContactTest, EachShapeOfACompoundHasItsOwnContacts) {
  floorShape = floor();
  crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  const ShapeId low = box(crate, glm::vec3(0.5f), false, glm::vec3(-1.0f, 0.0f, 0.0f));
  // Raised above the floor, resting on a ledge of its own.
  const ShapeId high = box(crate, glm::vec3(0.25f), false, glm::vec3(1.0f, 0.5f, 0.0f));
  // The ledge's top is at 0.55 + 0.2 = 0.75, the same height as the underside of the raised box:
  // 0.5 + 0.5 - 0.25 = 0.75. It spans x from 0.8 to 1.2, clear of the low box, which ends at -0.5.
  const ShapeId wall = box(body(BodyType::Static, glm::vec3(1.0f, 0.55f, 0.0f)), glm::vec3(0.2f, 0.2f, 0.5f));
  run(20);
  EXPECT_EQ(lastStep(floorShape, low), (std::vector<T>{T::ContactStay}));
  EXPECT_TRUE(about(floorShape, high).empty());
  EXPECT_EQ(lastStep(wall, high), (std::vector<T>{T::ContactStay}));
  EXPECT_TRUE(about(wall, low).empty());

  world.setShapeEnabled(high, false);
  run(1);
  EXPECT_EQ(lastStep(wall, high), (std::vector<T>{T::ContactExit}));
  EXPECT_EQ(lastStep(floorShape, low), (std::vector<T>{T::ContactStay})) << "the other shape keeps touching";
}

TEST_F(ContactTest, ReportsAreOrderedByShapePair) {
  floorShape = floor();
  std::vector<ShapeId> crates;
  for (int i = 0; i < 5; ++i) {
    // The crates are created from x = 8 down to x = 0, so creation order runs against position and
    // an order by place would not pass for an order by shape.
    crates.push_back(box(body(BodyType::Dynamic, glm::vec3(2.0f * static_cast<float>(4 - i), 0.5f, 0.0f)), glm::vec3(0.5f)));
  }
  run(20);
  const auto events = world.events();
  // Five crates resting on one floor give one report each.
  ASSERT_EQ(events.size(), 5u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_LT(events[i].shapeA, events[i].shapeB);
    if (i > 0) {
      // Compares the pairs by A first and then by B. The strict comparison also rules out the same
      // pair appearing twice in one step.
      EXPECT_TRUE(std::tie(events[i - 1].shapeA, events[i - 1].shapeB) < std::tie(events[i].shapeA, events[i].shapeB));
    }
  }
}

struct PairRule {
  const char* name;
  BodyType a;
  BodyType b;
  bool expectContact;
};

class ContactRuleTest : public PhysicsScene, public ::testing::WithParamInterface<PairRule> {};

// Overlapping solid boxes: only pairs with a dynamic body report (and collide).
TEST_P(ContactRuleTest, ContactNeedsADynamicBody) {
  const PairRule& rule = GetParam();
  const BodyId a = body(rule.a, glm::vec3(0.0f));
  // With half sizes of 0.5, centres 0.8 apart overlap by 0.2, so the boxes touch from the first
  // step and only the body types decide whether a report is made.
  const BodyId b = body(rule.b, glm::vec3(0.8f, 0.0f, 0.0f));
  world.setGravityEnabled(a, false);
  world.setGravityEnabled(b, false);
  const ShapeId sa = box(a, glm::vec3(0.5f));
  const ShapeId sb = box(b, glm::vec3(0.5f));
  run(1);
  const std::vector<T> expected = rule.expectContact ? std::vector<T>{T::ContactEnter} : std::vector<T>{};
  EXPECT_EQ(types(about(sa, sb)), expected);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ContactRuleTest,
                         ::testing::Values(PairRule{"StaticStatic", BodyType::Static, BodyType::Static, false},
                                           PairRule{"StaticKinematic", BodyType::Static, BodyType::Kinematic, false},
                                           PairRule{"KinematicKinematic", BodyType::Kinematic, BodyType::Kinematic, false},
                                           PairRule{"StaticDynamic", BodyType::Static, BodyType::Dynamic, true},
                                           PairRule{"KinematicDynamic", BodyType::Kinematic, BodyType::Dynamic, true},
                                           PairRule{"DynamicDynamic", BodyType::Dynamic, BodyType::Dynamic, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ContactTest, ChangingABodyToKinematicEndsItsContactWithStaticColliders) {
  restBoxOnFloor();
  // A kinematic body and a static one form a pair that does not report, so the contact ends
  // although the crate has not moved. Turning it dynamic again starts a new contact with an enter,
  // not a stay.
  world.setBodyType(crate, BodyType::Kinematic);
  run(1);
  EXPECT_EQ(lastStep(floorShape, crateShape), (std::vector<T>{T::ContactExit}));
  world.setBodyType(crate, BodyType::Dynamic);
  run(1);
  EXPECT_EQ(lastStep(floorShape, crateShape), (std::vector<T>{T::ContactEnter}));
}

TEST_F(ContactTest, KinematicBodyPushesADynamicOneAndReportsTheContact) {
  floorShape = floor();
  crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  crateShape = box(crate, glm::vec3(0.5f));
  // At y = 0.6 the pusher's lower face is 0.1 above the floor, so it slides along without touching
  // it.
  const BodyId pusher = body(BodyType::Kinematic, glm::vec3(-2.0f, 0.6f, 0.0f));
  const ShapeId pusherShape = box(pusher, glm::vec3(0.5f));
  for (int i = 0; i < 50; ++i) {
    // A new target is needed before every step, since a kinematic body without one stands still.
    // After 50 steps of 0.04 the pusher has gone from x = -2 to 0 with its front face at 0.5,
    // which should put the crate's centre near 1; the check below asks for more than 0.8.
    world.setBodyPose(pusher, Pose{glm::vec3(-2.0f + 0.04f * static_cast<float>(i + 1), 0.6f, 0.0f)});
    run(1);
  }
  EXPECT_NEAR(world.linearVelocity(pusher).x, 2.0f, 1e-3f) << "0.04 m per 0.02 s step";
  EXPECT_GT(world.bodyPose(crate).position.x, 0.8f);
  const std::vector<Recorded> seen = about(crateShape, pusherShape);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().event.type, T::ContactEnter);
}

}  // namespace
}  // namespace engine::test
