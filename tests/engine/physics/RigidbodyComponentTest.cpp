/*
 * Drives rigid bodies through a live scene and checks what reaches the transforms, the velocities
 * and the log. Tests add Rigidbody and collider components, run frames of 0.02 s and compare the
 * transforms with the poses held by the physics world. Pose flows from body to transform for
 * dynamic bodies and from transform to body for kinematic ones. Changed fields reach the body at
 * the next step, which is why some tests run one frame before applying a force.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ComponentTestScene.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"

namespace engine::test {
namespace {

class RigidbodyTest : public ComponentScene {};

TEST_F(RigidbodyTest, DynamicBodyFallsAndWritesItsPoseBack) {
  GameObject& ball = object("Ball", glm::vec3(0.0f, 10.0f, 0.0f));
  auto& rb = ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>();
  frames(50);
  EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);
  // Velocity is updated before position, so step n moves the ball by n * 9.81 * 0.0004. Fifty
  // steps sum to 1275 such units, 5.003 in all, and y ends near 4.997; the exact parabola would
  // give 5.095.
  EXPECT_NEAR(ball.transform().position().y, 10.0f - 9.81f * 0.0004f * 50.0f * 51.0f / 2.0f, 1e-3f);
  EXPECT_EQ(ball.transform().position(), physics.physics().bodyPose(rb.body()).position);
}

TEST_F(RigidbodyTest, NestedBodiesWriteBackParentsFirst) {
  // Two free bodies, one the child of the other in the tree: each must end where its own body is.
  GameObject& parent = object("Parent", glm::vec3(0.0f, 10.0f, 0.0f));
  auto& outer = parent.addComponent<Rigidbody>();
  parent.addComponent<SphereCollider>();
  GameObject& kid = object("Child", glm::vec3(3.0f, 0.0f, 0.0f), &parent);
  auto& inner = kid.addComponent<Rigidbody>();
  kid.addComponent<SphereCollider>();
  outer.setVelocity(glm::vec3(1.0f, 0.0f, 0.0f));
  inner.setAngularVelocity(glm::vec3(0.0f, 0.0f, 1.0f));
  frames(30);
  const PhysicsWorld& w = physics.physics();
  // If the child were written first, the parent's later write would carry it along. Riding with
  // the parent would also put x at 3.6 after 30 frames at speed 1, not at 3.
  EXPECT_NEAR(glm::length(kid.transform().position() - w.bodyPose(inner.body()).position), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(parent.transform().position() - w.bodyPose(outer.body()).position), 0.0f, 1e-4f);
  // The child did not ride along with its parent's motion: it only fell.
  EXPECT_NEAR(kid.transform().position().x, 3.0f, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushes) {
  floor();
  GameObject& box1 = crate("Crate", glm::vec3(0.0f, 0.5f, 0.0f));
  GameObject& pusher = object("Pusher", glm::vec3(-2.0f, 0.6f, 0.0f));
  auto& rb = pusher.addComponent<Rigidbody>();
  rb.isKinematic = true;
  box(pusher, glm::vec3(1.0f));
  for (int i = 0; i < 50; ++i) {
    pusher.transform().translate(glm::vec3(0.04f, 0.0f, 0.0f));
    // One frame per move lets the body's velocity come from the distance covered: 0.04 / 0.02 s =
    // 2. Fifty moves cover 2 units, so the pusher ends at x = 0, where the crate began.
    frames(1);
  }
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-3f);
  EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-4f) << "a kinematic body is never written back";
  EXPECT_GT(box1.transform().position().x, 0.8f);
}

TEST_F(RigidbodyTest, DynamicBodyMovedByCodeIsPlacedThere) {
  GameObject& ball = object("Ball", glm::vec3(0.0f, 10.0f, 0.0f));
  auto& rb = ball.addComponent<Rigidbody>();
  rb.useGravity = false;
  ball.addComponent<SphereCollider>();
  rb.setVelocity(glm::vec3(1.0f, 0.0f, 0.0f));
  frames(5);
  // Five frames at speed 1 had brought x to 0.1. This move replaces that pose before the next
  // step, which then adds 1 * 0.02, so x is 0.02 and not 0.12.
  ball.transform().setPosition(glm::vec3(0.0f, 2.0f, 0.0f));
  frames(1);
  EXPECT_NEAR(ball.transform().position().x, 0.02f, 1e-5f);
  EXPECT_NEAR(ball.transform().position().y, 2.0f, 1e-5f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f) << "teleporting keeps the velocity";
}

TEST_F(RigidbodyTest, FieldsChangedAfterWakingTakeEffectAtTheNextStep) {
  GameObject& ball = object("Ball", glm::vec3(0.0f));
  auto& rb = ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>();
  rb.useGravity = false;
  rb.mass = 4.0f;
  rb.constraints = kFreezePositionZ;
  // One step carries the three fields to the body. With gravity still on, it would leave the y
  // velocity at about -0.196 instead of zero.
  frames(1);
  EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
  EXPECT_EQ(physics.physics().mass(rb.body()), 4.0f);
  // Impulse over mass gives 8 / 4 = 2 along x at once, without a step. The same push along z is
  // dropped by the frozen axis.
  rb.addForce(glm::vec3(8.0f, 0.0f, 8.0f), ForceMode::Impulse);
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-6f);
  EXPECT_EQ(rb.velocity().z, 0.0f);
  rb.drag = 5.0f;
  frames(50);
  EXPECT_LT(rb.velocity().x, 0.05f) << "drag slowed it";
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float expectedSpeed;  // after one call with a force of 10 on a 2 kg body
};

// ComponentScene is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class ForceModeTest : public ComponentScene, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, VelocityChange) {
  GameObject& ball = object("Ball", glm::vec3(0.0f));
  auto& rb = ball.addComponent<Rigidbody>();
  rb.useGravity = false;
  rb.mass = 2.0f;
  ball.addComponent<SphereCollider>();
  // Gets mass 2 and the switched-off gravity into the body before the push. The speed is read
  // straight after addForce, so even Force mode shows at once as one step's worth: 10 * 0.02 / 2 =
  // 0.1.
  frames(1);
  rb.addForce(glm::vec3(10.0f, 0.0f, 0.0f), GetParam().mode);
  EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f * 0.02f / 2.0f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RigidbodyTest, SwitchingToKinematicAndBackKeepsThePose) {
  GameObject& ball = object("Ball", glm::vec3(0.0f, 5.0f, 0.0f));
  auto& rb = ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>();
  frames(10);
  rb.setIsKinematic(true);
  // Taken after the switch, when ten frames of falling have already built up speed. Exact equality
  // then shows that none of that speed moves the kinematic body.
  const glm::vec3 held = ball.transform().position();
  frames(10);
  EXPECT_EQ(ball.transform().position(), held);
  rb.addForce(glm::vec3(0.0f, 100.0f, 0.0f), ForceMode::Impulse);
  EXPECT_EQ(rb.velocity().y, 0.0f) << "forces do nothing to a kinematic body";
  rb.setIsKinematic(false);
  frames(10);
  EXPECT_LT(ball.transform().position().y, held.y);
}

TEST_F(RigidbodyTest, IsTheRopesLinkToTheBody) {
  GameObject& weight = object("Weight", glm::vec3(0.0f, 1.0f, 0.0f));
  auto& rb = weight.addComponent<Rigidbody>();
  rb.mass = 4.0f;
  rb.useGravity = false;
  weight.addComponent<SphereCollider>().center = glm::vec3(0.5f, 0.0f, 0.0f);
  physics.syncTransforms();
  RopeBodyLink& link = rb;
  EXPECT_EQ(weight.getComponent<RopeBodyLink>(), &link) << "a rope finds the link without knowing Rigidbody";
  EXPECT_FLOAT_EQ(link.inverseMass(), 0.25f);
  EXPECT_NEAR(glm::length(link.position() - glm::vec3(0.5f, 1.0f, 0.0f)), 0.0f, 1e-6f) << "the centre of mass";
  // Applied at the centre of mass, the impulse has no lever arm: 4 / 4 kg gives speed 1 and no
  // spin.
  link.applyImpulse(glm::vec3(0.0f, 4.0f, 0.0f), link.position());
  EXPECT_NEAR(link.velocity().y, 1.0f, 1e-6f);
  EXPECT_EQ(link.angularVelocity(), glm::vec3(0.0f));
  EXPECT_NE(link.inverseInertiaWorld(), glm::mat3(0.0f));
  EXPECT_FALSE(link.usesGravity());
  rb.setIsKinematic(true);
  EXPECT_EQ(link.inverseMass(), 0.0f) << "the rope follows a kinematic body without pushing it";
}

TEST_F(RigidbodyTest, WithoutAPhysicsSystemComponentsSayWhy) {
  World bare;
  LogCapture capture;
  GameObject& o = bare.createObject("Lonely");
  o.addComponent<Rigidbody>();
  o.addComponent<BoxCollider>();
  EXPECT_TRUE(capture.contains("Rigidbody on 'Lonely': the world has no PhysicsSystem"));
  EXPECT_TRUE(capture.contains("Collider on 'Lonely': the world has no PhysicsSystem"));
  bare.runFrame(0.02);
}

TEST_F(RigidbodyTest, BadMassIsReportedAndReplaced) {
  GameObject& o = world.createDetached("Heavy");
  o.addComponent<Rigidbody>().mass = -3.0f;
  LogCapture capture;
  // The object was detached while the mass was set, so the bad value is already there when
  // attaching wakes the component; the body gets 1 instead.
  world.attach(o, nullptr);
  EXPECT_TRUE(capture.contains("Rigidbody on 'Heavy': mass -3"));
  EXPECT_EQ(physics.physics().mass(o.getComponent<Rigidbody>()->body()), 1.0f);
}

TEST_F(RigidbodyTest, ABadFieldSetAtRunTimeIsReportedOnce) {
  GameObject& o = object("Ball", glm::vec3(0.0f));
  auto& rb = o.addComponent<Rigidbody>();
  o.addComponent<SphereCollider>();
  LogCapture capture;
  rb.mass = NAN;
  rb.drag = -2.0f;
  // Ten frames, two errors: one for each bad field. NaN never equals itself, so a plain != test
  // for changes would see a new mass in every frame.
  frames(10);
  EXPECT_EQ(capture.count(LogLevel::Error), 2u);
  EXPECT_TRUE(capture.contains("Rigidbody on 'Ball': mass nan must be > 0; using 1"));
  EXPECT_TRUE(capture.contains("Rigidbody on 'Ball': drag -2"));
  EXPECT_EQ(physics.physics().mass(rb.body()), 1.0f);
}

TEST_F(RigidbodyTest, TimeScaleZeroFreezesPhysics) {
  GameObject& ball = object("Ball", glm::vec3(0.0f, 5.0f, 0.0f));
  ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>();
  frames(3);
  const glm::vec3 at = ball.transform().position();
  world.time().timeScale = 0.0f;
  frames(20);
  EXPECT_EQ(ball.transform().position(), at);
  world.time().timeScale = 1.0f;
  frames(1);
  EXPECT_LT(ball.transform().position().y, at.y);
}

}  // namespace
}  // namespace engine::test
