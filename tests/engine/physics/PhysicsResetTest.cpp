// What a reset of the simulation state keeps: bodies stay where they are, contacts and triggers
// carry on without false exits, joints hold, linked bodies still pass through each other.
// (That the steps after it no longer depend on the past is in PhysicsDeterminismTest.)
#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestScene.h"

namespace engine::test {
namespace {

// The first two tests use the world that PhysicsScene builds with default settings. The other two
// build their own, because one needs a fresh world for each case and the other needs sleeping
// allowed.
class PhysicsResetTest : public PhysicsScene {};

TEST_F(PhysicsResetTest, ContactsAndTriggersCarryOnWithoutAnExit) {
  const ShapeId ground = floor();
  const BodyId crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  const ShapeId crateBox = box(crate, glm::vec3(0.5f));
  // The zone reaches from y = -1.5 to 2.5, so the crate lies wholly inside it from the first step
  // and its single TriggerEnter falls before the reset.
  const ShapeId zone = box(body(BodyType::Static, glm::vec3(0.0f, 0.5f, 0.0f)), glm::vec3(2.0f), true);
  run(50);
  ASSERT_EQ(lastStep(ground, crateBox), std::vector<ContactEventType>{ContactEventType::ContactStay});
  const float restingY = world.bodyPose(crate).position.y;

  world.resetSimulationState();
  // about() searches the whole log, so the reports from before the reset have to go. What remains
  // shows how the first step afterwards classifies pairs that already touched: a ContactEnter here
  // would mean the contact had been forgotten.
  log.clear();
  run(1);
  EXPECT_EQ(types(about(ground, crateBox)), std::vector<ContactEventType>{ContactEventType::ContactStay});
  EXPECT_TRUE(about(zone, crateBox).empty()) << "the trigger neither ended nor began again";
  run(100);
  EXPECT_NEAR(world.bodyPose(crate).position.y, restingY, 1e-3f) << "the crate still rests on the floor";
  // This looks at every pair over all 101 steps since the reset, not just the crate and the floor.
  for (const Recorded& r : log) EXPECT_NE(r.event.type, ContactEventType::ContactExit);
}

TEST_F(PhysicsResetTest, JointsHoldAndLinkedBodiesStillIgnoreEachOther) {
  // A two-link pendulum whose links overlap at their joint: they must never push each other.
  const BodyId upper = body(BodyType::Dynamic, glm::vec3(0.6f, 2.0f, 0.0f));
  // The upper link spans x = -0.1 to 1.3 and the lower one 1.1 to 2.5, so they overlap by 0.2
  // around the hinge at x = 1.2. Without the exemption for linked bodies this pair would report
  // contacts.
  const ShapeId upperBox = box(upper, glm::vec3(0.7f, 0.1f, 0.1f));
  const BodyId lower = body(BodyType::Dynamic, glm::vec3(1.8f, 2.0f, 0.0f));
  const ShapeId lowerBox = box(lower, glm::vec3(0.7f, 0.1f, 0.1f));
  HingeJointDef top;
  top.bodyA = upper;
  top.anchor = glm::vec3(0.0f, 2.0f, 0.0f);
  world.createHingeJoint(top);
  HingeJointDef middle;
  middle.bodyA = lower;
  middle.bodyB = upper;
  middle.anchor = glm::vec3(1.2f, 2.0f, 0.0f);
  world.createHingeJoint(middle);
  run(30);

  world.resetSimulationState();
  float lowest = world.bodyPose(upper).position.y;
  for (int i = 0; i < 120; ++i) {
    run(1);
    lowest = std::min(lowest, world.bodyPose(upper).position.y);
  }
  // The upper link's centre is 0.6 from the fixed hinge at y = 2, so it can sink to 1.4 at the
  // lowest; passing below 1.6 needs a real swing.
  EXPECT_LT(lowest, 1.6f) << "the pendulum swings";
  // The log was not cleared at the reset, so this covers the 30 steps before it as well.
  EXPECT_TRUE(about(upperBox, lowerBox).empty()) << "the linked links collided after the reset";
  const Pose u = world.bodyPose(upper);
  const Pose l = world.bodyPose(lower);
  // The anchors in body space come from the starting layout: 0 - 0.6 = -0.6 and 1.2 - 0.6 = 0.6 on
  // the upper link, 1.2 - 1.8 = -0.6 on the lower.
  const glm::vec3 topAnchor = u.position + u.rotation * glm::vec3(-0.6f, 0.0f, 0.0f);
  const glm::vec3 middleOnUpper = u.position + u.rotation * glm::vec3(0.6f, 0.0f, 0.0f);
  const glm::vec3 middleOnLower = l.position + l.rotation * glm::vec3(-0.6f, 0.0f, 0.0f);
  EXPECT_LT(glm::distance(topAnchor, top.anchor), 0.01f);
  EXPECT_LT(glm::distance(middleOnUpper, middleOnLower), 0.01f);
}

TEST_F(PhysicsResetTest, AKinematicBodyStandsWherePlacedBeforeTheReset) {
  struct Case {
    const char* name;
    bool movedBeforeReset;
    float expectedSpeed;  // m/s in the step after the reset
  };
  for (const Case& c : {Case{"moved before the reset: a placement", true, 0.0f},
                        Case{"moved after the reset: a motion", false, 5.0f / 0.02f}}) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    BodyDef def;
    def.type = BodyType::Kinematic;
    const BodyId saw = w.createBody(def);
    // One step at the starting pose gives the body a past. A move set after it counts as motion
    // over the next step, 5 m in 0.02 s = 250 m/s, unless a reset comes in between.
    ASSERT_TRUE(w.step(0.02f));
    const Pose moved{glm::vec3(5.0f, 0.0f, 0.0f), glm::quat(1, 0, 0, 0)};
    if (c.movedBeforeReset) w.setBodyPose(saw, moved);
    w.resetSimulationState();
    if (!c.movedBeforeReset) w.setBodyPose(saw, moved);
    ASSERT_TRUE(w.step(0.02f));
    EXPECT_NEAR(glm::length(w.linearVelocity(saw)), c.expectedSpeed, 1e-2f);
    EXPECT_EQ(w.bodyPose(saw).position, moved.position);
  }
}

TEST_F(PhysicsResetTest, SleepingBodiesWake) {
  WorldSettings settings;
  settings.allowSleep = true;
  PhysicsWorld w(settings);
  BodyDef ground;
  ground.type = BodyType::Static;
  ground.pose.position = glm::vec3(0.0f, -0.5f, 0.0f);
  w.createShape(w.createBody(ground), ShapeDef{.geometry = ShapeGeometry::box(glm::vec3(5.0f, 0.5f, 5.0f))});
  BodyDef crateDef;
  crateDef.pose.position = glm::vec3(0.0f, 0.5f, 0.0f);
  const BodyId crate = w.createBody(crateDef);
  w.createShape(crate, ShapeDef{.geometry = ShapeGeometry::box(glm::vec3(0.5f))});
  // Stops at the first step that finds the crate asleep and gives up after 200 steps, or 4 s. The
  // assertion below then makes sure that the reset really has a sleeping body to wake.
  for (int i = 0; i < 200 && w.isAwake(crate); ++i) w.step(0.02f);
  ASSERT_FALSE(w.isAwake(crate));
  w.resetSimulationState();
  w.step(0.02f);
  EXPECT_TRUE(w.isAwake(crate)) << "a body created in its place would be awake";
}

}  // namespace
}  // namespace engine::test
