/*
 * Exercises rigid bodies directly on the physics world, without components: motion under gravity,
 * impulses and frozen axes, changes of pose and type, centre of mass and inertia, sleeping, and
 * the refusal of bad definitions. Most tests set up one or two bodies, run a fixed number of 0.02
 * s steps and compare the result with a value derived by hand. The parameterised tests feed in
 * definitions with one bad value and expect a null id, a single error line naming the value and an
 * unchanged world.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/core/Log.h"

namespace engine::test {
namespace {

class BodyTest : public PhysicsScene {};

TEST_F(BodyTest, GravityPullsForOneSecondAndCanBeSwitchedOff) {
  const BodyId falling = body(BodyType::Dynamic, glm::vec3(0.0f));
  const BodyId floating = body(BodyType::Dynamic, glm::vec3(5.0f, 0.0f, 0.0f));
  sphere(falling, 0.5f);
  sphere(floating, 0.5f);
  world.setGravityEnabled(floating, false);
  // Fifty steps of 0.02 s make one second, so the speed reaches 9.81. The drop is 9.81 * 0.0004 *
  // 1275, about 5.003, where the continuous formula would give 4.905.
  run(50);
  EXPECT_NEAR(world.linearVelocity(falling).y, -9.81f, 1e-3f);
  // Semi-implicit Euler: the fall after n steps is g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(world.bodyPose(falling).position.y, -9.81f * 0.0004f * 50.0f * 51.0f / 2.0f, 1e-3f);
  EXPECT_EQ(world.bodyPose(floating).position, glm::vec3(5.0f, 0.0f, 0.0f));
  // Gravity acts again from the next step, and a single step adds 9.81 * 0.02 = 0.1962 to the
  // speed.
  world.setGravityEnabled(floating, true);
  run(1);
  EXPECT_NEAR(world.linearVelocity(floating).y, -9.81f * 0.02f, 1e-4f);
}

TEST_F(BodyTest, ImpulseChangesVelocityByImpulseOverMass) {
  const BodyId b = body(BodyType::Dynamic, glm::vec3(0.0f), 2.0f);
  sphere(b, 0.5f);
  world.setGravityEnabled(b, false);
  ASSERT_TRUE(world.applyImpulse(b, glm::vec3(4.0f, 0.0f, 0.0f)));
  // The impulse changes the velocity at once, before any step: 4 / 2 = 2. One second at that speed
  // then covers 2 units, which also requires that no linear damping slows the body.
  EXPECT_NEAR(world.linearVelocity(b).x, 2.0f, 1e-6f);
  run(50);
  EXPECT_NEAR(world.bodyPose(b).position.x, 2.0f, 1e-4f);
  EXPECT_EQ(world.angularVelocity(b), glm::vec3(0.0f)) << "a central impulse does not turn";
}

TEST_F(BodyTest, FactorsFreezeAxes) {
  BodyDef def;
  def.gravity = false;
  // A factor of 0 locks its axis and 1 leaves it free: this body may slide in x and y and turn
  // about z only.
  def.linearFactor = glm::vec3(1.0f, 1.0f, 0.0f);
  def.angularFactor = glm::vec3(0.0f, 0.0f, 1.0f);
  const BodyId b = world.createBody(def);
  box(b, glm::vec3(0.5f));
  // Off-centre impulse along z and x: no motion along z, turning only about z.
  world.applyImpulseAtPoint(b, glm::vec3(1.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.5f, 0.0f));
  // The impulse alone would turn the body by (0, 0.5, 0) x (1, 0, 1) = (0.5, 0, -0.5). The angular
  // factor removes the x part, leaving a negative turn about z, and the linear factor removes the
  // push along z. The locked axes are compared exactly, since nothing may leak into them.
  run(10);
  const glm::vec3 v = world.linearVelocity(b);
  const glm::vec3 w = world.angularVelocity(b);
  EXPECT_GT(v.x, 0.5f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(world.bodyPose(b).position.z, 0.0f);
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.y, 0.0f);
  EXPECT_LT(w.z, -0.1f);
}

TEST_F(BodyTest, KinematicBodyMovesByPoseWithTheVelocityOfThatMotion) {
  const BodyId k = body(BodyType::Kinematic, glm::vec3(0.0f));
  box(k, glm::vec3(0.5f));
  const glm::quat turn = glm::angleAxis(0.1f, glm::vec3(0.0f, 0.0f, 1.0f));
  world.setBodyPose(k, Pose{glm::vec3(0.1f, 0.0f, 0.0f), turn});
  EXPECT_EQ(world.bodyPose(k).position.x, 0.1f) << "the target is the pose at once";
  // The step derives the velocity from the distance to the target: 0.1 / 0.02 = 5 units per
  // second, and likewise 0.1 rad / 0.02 s = 5 rad/s. Other bodies can then be pushed with the
  // speed of the motion.
  run(1);
  EXPECT_NEAR(world.linearVelocity(k).x, 5.0f, 1e-3f);
  EXPECT_NEAR(world.angularVelocity(k).z, 5.0f, 1e-3f);
  // The derived velocity lasts for one step. With no new target it returns to zero; otherwise the
  // body would drift past the pose it was given.
  run(1);
  EXPECT_NEAR(world.linearVelocity(k).x, 0.0f, 1e-6f) << "no new target: standing still";
  EXPECT_NEAR(world.bodyPose(k).position.x, 0.1f, 1e-6f);
}

TEST_F(BodyTest, StaticBodyCanBeMovedByCode) {
  const ShapeId slab = box(body(BodyType::Static, glm::vec3(50.0f, 0.0f, 0.0f)), glm::vec3(2.0f, 0.5f, 2.0f));
  const BodyId crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  box(crate, glm::vec3(0.5f));
  // Lets the crate begin to fall while the slab is still 50 units away.
  run(2);
  // Brought in from far away under the falling crate: it lands on the slab's new place.
  world.setBodyPose(world.shapeBody(slab), Pose{glm::vec3(0.0f, -2.5f, 0.0f)});
  EXPECT_EQ(world.shapeWorldPose(slab).position, glm::vec3(0.0f, -2.5f, 0.0f));
  run(60);
  // The slab's top is at -2.5 + 0.5 = -2, so a crate with half height 0.5 comes to rest at -1.5.
  EXPECT_NEAR(world.bodyPose(crate).position.y, -1.5f, 0.02f);
}

TEST_F(BodyTest, TypeChangesKeepThePoseAndSwitchTheMotion) {
  const BodyId b = body(BodyType::Dynamic, glm::vec3(0.0f, 10.0f, 0.0f), 3.0f);
  box(b, glm::vec3(0.5f));
  run(10);
  ASSERT_TRUE(world.setBodyType(b, BodyType::Kinematic));
  // Taken after the change of type, so the comparison covers only the steps run as a kinematic
  // body.
  const Pose held = world.bodyPose(b);
  run(10);
  EXPECT_EQ(world.bodyPose(b).position, held.position) << "kinematic bodies ignore gravity";
  ASSERT_TRUE(world.setBodyType(b, BodyType::Dynamic));
  // The mass given at creation survives the time spent as a kinematic body.
  EXPECT_EQ(world.mass(b), 3.0f);
  run(10);
  EXPECT_LT(world.bodyPose(b).position.y, held.position.y);
  // Turning static must clear the velocity gained during the last ten falling steps.
  ASSERT_TRUE(world.setBodyType(b, BodyType::Static));
  EXPECT_EQ(world.linearVelocity(b), glm::vec3(0.0f));
}

TEST_F(BodyTest, OffsetShapeMovesTheCentreOfMassButNotTheBodyFrame) {
  BodyDef def;
  def.pose.position = glm::vec3(1.0f, 2.0f, 3.0f);
  def.gravity = false;
  // Without damping the spin keeps its full rate, which the exact half turn below depends on.
  def.angularDamping = 0.0f;
  const BodyId b = world.createBody(def);
  // The only shape sits one unit along x from the body origin, so the centre of mass is at x = 2
  // while the body's own position stays at x = 1.
  sphere(b, 0.5f, false, glm::vec3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(world.bodyPose(b).position, glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_NEAR(glm::length(world.centerOfMass(b) - glm::vec3(2.0f, 2.0f, 3.0f)), 0.0f, 1e-6f);
  // Spinning about the centre of mass carries the body frame around it.
  world.setAngularVelocity(b, glm::vec3(0.0f, 0.0f, 3.14159265f));
  // Pi rad/s for one second is half a turn, which swings the origin from one side of the centre of
  // mass to the other: from x = 1 to x = 3, with the centre still at 2.
  run(50);
  EXPECT_NEAR(glm::length(world.centerOfMass(b) - glm::vec3(2.0f, 2.0f, 3.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(world.bodyPose(b).position - glm::vec3(3.0f, 2.0f, 3.0f)), 0.0f, 1e-3f);
  // Two equal spheres: the centre of mass is between them.
  sphere(b, 0.5f, false, glm::vec3(-1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(glm::length(world.centerOfMass(b) - world.bodyPose(b).position), 0.0f, 1e-4f);
}

TEST_F(BodyTest, APlacedBodyTurnsWithTheInertiaOfItsNewOrientation) {
  // A long bar is hard to turn about its length and easy across it: turned a quarter by placing
  // it, it must answer a spin as a bar built in that orientation does, from the first impulse.
  const glm::quat quarter = glm::angleAxis(1.5707963f, glm::vec3(0.0f, 0.0f, 1.0f));
  BodyDef def;
  def.pose.rotation = quarter;
  const BodyId built = world.createBody(def);
  box(built, glm::vec3(1.0f, 0.05f, 0.05f));
  // This bar gets its shape unrotated and is turned afterwards, while the other one is created
  // already turned. Both must end with the same world inertia, without a step in between.
  const BodyId placed = body(BodyType::Dynamic, glm::vec3(0.0f));
  box(placed, glm::vec3(1.0f, 0.05f, 0.05f));
  world.setBodyPose(placed, Pose{glm::vec3(0.0f), quarter});
  const glm::mat3 expected = world.inverseInertiaWorld(built);
  const glm::mat3 actual = world.inverseInertiaWorld(placed);
  for (int c = 0; c < 3; ++c) {
    // The relative part of the tolerance suits the large entries; the fixed 1e-4 covers those that
    // are close to zero.
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-3f * std::abs(expected[c][r]) + 1e-4f);
  }
  for (BodyId b : {built, placed}) {
    world.setGravityEnabled(b, false);
    // The quarter turn about z brings the bar's length from x onto y, so this spin is about its
    // length. Inertia there goes with 0.05² + 0.05² = 0.005, against 1.0025 across the bar, so a
    // body still using its old inertia would answer about 200 times more weakly.
    world.applyAngularImpulse(b, glm::vec3(0.0f, 0.01f, 0.0f));
  }
  const glm::vec3 wb = world.angularVelocity(built);
  const glm::vec3 wp = world.angularVelocity(placed);
  EXPECT_NEAR(wp.y, wb.y, 1e-3f * std::abs(wb.y));
}

TEST_F(BodyTest, PointVelocityIncludesTurning) {
  BodyDef def;
  def.gravity = false;
  def.angularVelocity = glm::vec3(0.0f, 0.0f, 2.0f);
  def.linearVelocity = glm::vec3(1.0f, 0.0f, 0.0f);
  const BodyId b = world.createBody(def);
  sphere(b, 0.5f);
  // The velocity at a point is v + w x r. Here (0, 0, 2) x (0, 1, 0) = (-2, 0, 0), which added to
  // (1, 0, 0) gives -1 along x.
  const glm::vec3 v = world.pointVelocity(b, glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(v.x, 1.0f - 2.0f, 1e-6f);
  EXPECT_NEAR(v.y, 0.0f, 1e-6f);
}

TEST(BodySleepTest, ARestingBodySleepsAndWakesWhenItsSupportIsMoved) {
  WorldSettings settings;
  settings.allowSleep = true;
  PhysicsWorld world(settings);
  BodyDef floorDef;
  floorDef.type = BodyType::Static;
  floorDef.pose.position = glm::vec3(0.0f, -0.5f, 0.0f);
  const BodyId ground = world.createBody(floorDef);
  ShapeDef slab;
  slab.geometry = ShapeGeometry::box(glm::vec3(5.0f, 0.5f, 5.0f));
  world.createShape(ground, slab);
  BodyDef crateDef;
  crateDef.pose.position = glm::vec3(0.0f, 0.5f, 0.0f);
  const BodyId crate = world.createBody(crateDef);
  ShapeDef cube;
  cube.geometry = ShapeGeometry::box(glm::vec3(0.5f));
  world.createShape(crate, cube);
  // Four seconds of rest on the floor, enough for the crate to fall asleep.
  for (int i = 0; i < 200; ++i) world.step(0.02f);
  ASSERT_FALSE(world.isAwake(crate));
  world.setBodyPose(ground, Pose{glm::vec3(0.0f, -2.5f, 0.0f)});
  // Moving the support wakes the crate right away, before any step. If it stayed asleep it would
  // hang in the air instead of dropping to -2 + 0.5 = -1.5.
  EXPECT_TRUE(world.isAwake(crate));
  for (int i = 0; i < 60; ++i) world.step(0.02f);
  EXPECT_NEAR(world.bodyPose(crate).position.y, -1.5f, 0.02f);
}

TEST(BodySleepTest, SleepingIsOffByDefault) {
  PhysicsWorld world;
  BodyDef def;
  // Without gravity or a push the body is idle for the whole four seconds, so it would be a
  // candidate for sleep if the default settings allowed it.
  def.gravity = false;
  const BodyId b = world.createBody(def);
  for (int i = 0; i < 200; ++i) world.step(0.02f);
  EXPECT_TRUE(world.isAwake(b));
}

struct BadBody {
  const char* name;
  BodyDef def;
  const char* fragment;  // in the error line
};

// Starts from the default definition and lets the edit change it, so each case has one bad field
// and the error can only come from that one. It takes a plain function pointer, so the lambdas
// passed in must not capture anything.
BodyDef with(void (*edit)(BodyDef&)) {
  BodyDef d;
  edit(d);
  return d;
}

class BadBodyTest : public ::testing::TestWithParam<BadBody> {};

TEST_P(BadBodyTest, IsRefusedWithAnErrorNamingTheField) {
  PhysicsWorld world;
  // Must exist before the call under test in order to record its error line.
  LogCapture capture;
  EXPECT_TRUE(world.createBody(GetParam().def).isNull());
  EXPECT_EQ(capture.count(LogLevel::Error), 1u);
  EXPECT_TRUE(capture.contains(GetParam().fragment)) << capture.lines().front().text;
  EXPECT_EQ(world.bodyCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BadBodyTest,
    ::testing::Values(BadBody{"ZeroMassDynamic", with([](BodyDef& d) { d.mass = 0.0f; }), "mass 0"},
                      BadBody{"NegativeMass", with([](BodyDef& d) { d.mass = -1.0f; }), "mass -1"},
                      BadBody{"NanPosition", with([](BodyDef& d) { d.pose.position.x = NAN; }), "pose.position"},
                      BadBody{"ZeroRotation", with([](BodyDef& d) { d.pose.rotation = glm::quat(0, 0, 0, 0); }),
                              "pose.rotation"},
                      BadBody{"DampingAboveOne", with([](BodyDef& d) { d.linearDamping = 2.0f; }), "linearDamping 2"},
                      BadBody{"InfiniteVelocity", with([](BodyDef& d) { d.linearVelocity.y = INFINITY; }),
                              "linearVelocity"},
                      BadBody{"RestitutionAboveOne", with([](BodyDef& d) { d.restitution = 1.5f; }), "restitution"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BodyDefTest, StaticBodyMayHaveZeroMass) {
  PhysicsWorld world;
  BodyDef def;
  def.type = BodyType::Static;
  // Mass plays no part in a body that does not move, so the zero refused for a dynamic body is
  // accepted here.
  def.mass = 0.0f;
  EXPECT_FALSE(world.createBody(def).isNull());
}

struct BadShape {
  const char* name;
  ShapeGeometry geometry;
  const char* fragment;
};

class BadShapeTest : public ::testing::TestWithParam<BadShape> {};

TEST_P(BadShapeTest, IsRefusedWithAnErrorNamingTheValue) {
  PhysicsWorld world;
  // The body is valid and is made before the capture starts, so the one error counted below
  // belongs to the shape.
  const BodyId b = world.createBody(BodyDef{});
  LogCapture capture;
  ShapeDef def;
  def.geometry = GetParam().geometry;
  EXPECT_TRUE(world.createShape(b, def).isNull());
  EXPECT_EQ(capture.count(LogLevel::Error), 1u);
  EXPECT_TRUE(capture.contains(GetParam().fragment)) << capture.lines().front().text;
  EXPECT_EQ(world.shapeCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadShapeTest,
    ::testing::Values(BadShape{"FlatBox", ShapeGeometry::box(glm::vec3(1.0f, 0.0f, 1.0f)), "box halfExtents.y 0"},
                      BadShape{"NanBox", ShapeGeometry::box(glm::vec3(NAN, 1.0f, 1.0f)), "box halfExtents.x"},
                      BadShape{"NegativeSphere", ShapeGeometry::sphere(-0.5f), "sphere radius -0.5"},
                      BadShape{"ZeroCapsuleRadius", ShapeGeometry::capsule(0.0f, 1.0f), "capsule radius 0"},
                      BadShape{"NegativeCapsuleHeight", ShapeGeometry::capsule(0.5f, -1.0f), "capsule height -1"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BodyTest, ShortCapsuleIsASphereAndThinBoxesStayUsable) {
  const ShapeId ground = floor();
  const BodyId ball = body(BodyType::Dynamic, glm::vec3(0.0f, 1.0f, 0.0f));
  ShapeDef stub;
  // A height of 0.2 is less than the two caps need (2 * 0.3 = 0.6), so no straight part is left.
  // The shape acts as a sphere of radius 0.3 and rests with its centre at that height.
  stub.geometry = ShapeGeometry::capsule(0.3f, 0.2f);
  world.createShape(ball, stub);
  const BodyId plate = body(BodyType::Dynamic, glm::vec3(3.0f, 1.0f, 0.0f));
  box(plate, glm::vec3(0.5f, 0.01f, 0.5f));
  run(100);
  EXPECT_NEAR(world.bodyPose(ball).position.y, 0.3f, 0.02f);
  EXPECT_NEAR(world.bodyPose(plate).position.y, 0.01f, 0.02f);
  (void)ground;
}

TEST_F(BodyTest, BadStepLengthIsRefused) {
  LogCapture capture;
  EXPECT_FALSE(world.step(0.0f));
  EXPECT_FALSE(world.step(-0.02f));
  EXPECT_FALSE(world.step(NAN));
  // A refused step returns false, logs one error and leaves the step counter alone.
  EXPECT_EQ(world.stepCount(), 0u);
  EXPECT_EQ(capture.count(LogLevel::Error), 3u);
}

TEST_F(BodyTest, ResizingAShapeKeepsItsContact) {
  const ShapeId ground = floor();
  const BodyId crate = body(BodyType::Dynamic, glm::vec3(0.0f, 0.5f, 0.0f));
  const ShapeId s = box(crate, glm::vec3(0.5f));
  run(20);
  // Only the x and z half sizes grow; the height stays at 0.5, so the crate remains resting on the
  // floor.
  ASSERT_TRUE(world.setShapeGeometry(s, ShapeGeometry::box(glm::vec3(1.0f, 0.5f, 1.0f))));
  run(1);
  // A single stay is expected. Replacing the shape internally would show up as an exit followed by
  // a new enter.
  EXPECT_EQ(lastStep(ground, s), (std::vector<ContactEventType>{ContactEventType::ContactStay}));
  EXPECT_EQ(world.shapeGeometry(s).halfExtents, glm::vec3(1.0f, 0.5f, 1.0f));
}

}  // namespace
}  // namespace engine::test
