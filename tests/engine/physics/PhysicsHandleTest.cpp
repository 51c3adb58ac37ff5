/*
 * Checks that ids of bodies and shapes stop working once their object is destroyed, even after a
 * newer object takes over the slot. The tests build objects through PhysicsScene, destroy some,
 * then use the old ids and look at both the answer and the newer object. Refused calls are also
 * counted through LogCapture.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/core/Log.h"

namespace engine::test {
namespace {

class HandleTest : public PhysicsScene {};

TEST_F(HandleTest, NullHandlesAreNeverValid) {
  EXPECT_FALSE(world.isValid(BodyId{}));
  EXPECT_FALSE(world.isValid(ShapeId{}));
  EXPECT_FALSE(world.isValid(JointId{}));
  EXPECT_TRUE(BodyId{}.isNull());
}

TEST_F(HandleTest, AReusedSlotDoesNotReviveTheOldHandle) {
  const BodyId first = body(BodyType::Dynamic, glm::vec3(0.0f));
  const ShapeId firstShape = box(first, glm::vec3(0.5f));
  ASSERT_TRUE(world.destroyBody(first));
  const BodyId second = body(BodyType::Dynamic, glm::vec3(1.0f));
  const ShapeId secondShape = box(second, glm::vec3(0.5f));
  EXPECT_EQ(second.index, first.index) << "the slot is reused";
  // The index is equal, so the difference must come from the generation stored beside it.
  EXPECT_NE(second, first);
  EXPECT_FALSE(world.isValid(first));
  EXPECT_FALSE(world.isValid(firstShape));
  EXPECT_TRUE(world.isValid(second));
  EXPECT_TRUE(world.isValid(secondShape));
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_EQ(world.shapeCount(), 1u);
}

TEST_F(HandleTest, StaleHandlesAreRefusedWithAWarningAndChangeNothing) {
  const BodyId gone = body(BodyType::Dynamic, glm::vec3(0.0f));
  const ShapeId goneShape = box(gone, glm::vec3(0.5f));
  world.destroyBody(gone);
  // Created before the stale calls so that it sits in the freed slot: a call that went by the
  // index alone would move or destroy this body.
  const BodyId live = body(BodyType::Dynamic, glm::vec3(4.0f, 0.0f, 0.0f));
  box(live, glm::vec3(0.5f));

  LogCapture capture;
  EXPECT_FALSE(world.setBodyPose(gone, Pose{glm::vec3(9.0f)}));
  EXPECT_FALSE(world.applyImpulse(gone, glm::vec3(1.0f)));
  EXPECT_FALSE(world.setBodyType(gone, BodyType::Static));
  EXPECT_FALSE(world.destroyBody(gone));
  EXPECT_FALSE(world.setShapeEnabled(goneShape, false));
  EXPECT_FALSE(world.destroyShape(goneShape));
  EXPECT_EQ(world.bodyPose(gone).position, glm::vec3(0.0f));
  EXPECT_TRUE(world.shapeBody(goneShape).isNull());
  EXPECT_TRUE(world.createShape(gone, ShapeDef{}).isNull());
  // Nine calls above use a stale id, one warning for each. The reads count too: bodyPose answers
  // with a zero position and shapeBody with a null id.
  EXPECT_EQ(capture.count(LogLevel::Warning), 9u);
  EXPECT_TRUE(capture.contains("PhysicsWorld::setBodyPose: body handle"));
  EXPECT_TRUE(capture.contains("is stale"));
  EXPECT_EQ(world.bodyPose(live).position, glm::vec3(4.0f, 0.0f, 0.0f)) << "the slot's new owner is untouched";
}

TEST_F(HandleTest, ReportsNameIdsThatCanBeCheckedAfterTheirShapeIsGone) {
  const ShapeId ground = floor();
  const BodyId crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  const ShapeId s = box(crate, glm::vec3(0.5f));
  run(5);
  world.destroyBody(crate);
  // A new body takes the freed slots before the exit is delivered.
  const BodyId other = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  const ShapeId otherShape = box(other, glm::vec3(0.5f));
  // One step delivers both the old crate's exit and the new body's enter; the full ids keep them
  // apart.
  run(1);
  EXPECT_EQ(types(about(ground, s)).back(), ContactEventType::ContactExit);
  EXPECT_EQ(types(about(ground, otherShape)), (std::vector<ContactEventType>{ContactEventType::ContactEnter}));
  EXPECT_FALSE(world.isValid(s));
}

}  // namespace
}  // namespace engine::test
