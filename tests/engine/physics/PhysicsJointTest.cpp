/*
 * Tests hinge and cone-twist joints, alone and assembled into a ragdoll, by stepping a scene and
 * measuring how far bodies stray from what the joints allow. Anchors are stored in body frames
 * with toLocal and mapped back with toWorld after the steps, so any drift shows up as a distance.
 * Further tests cover the contacts of jointed bodies, the end of a joint along with its body, and
 * definitions that must be refused with an error.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/core/Log.h"
#include "engine/physics/HumanRagdoll.h"

namespace engine::test {
namespace {

using T = ContactEventType;

// Undoes toWorld: the offset is taken first, then turned back by the inverse rotation. For an
// unturned body at (0, -0.5, 0) the world origin becomes (0, 0.5, 0).
glm::vec3 toLocal(const Pose& p, glm::vec3 world) { return glm::inverse(p.rotation) * (world - p.position); }
glm::vec3 toWorld(const Pose& p, glm::vec3 local) { return p.position + p.rotation * local; }

/// Angle of a rotation about +z (radians).
float angleAboutZ(const glm::quat& q) { return 2.0f * std::atan2(q.z, q.w); }

class JointTest : public PhysicsScene {};

/// No gravity: only what the test gives the bodies moves them.
class FloatingJointTest : public PhysicsScene {
 protected:
  FloatingJointTest() : PhysicsScene(WorldSettings{.gravity = glm::vec3(0.0f)}) {}
  // The `test::` is needed because this member hides the free function of the same name;
  // unqualified, the call would find only the overload taking a BodyId.
  float angleAboutZ(BodyId b) const { return test::angleAboutZ(world.bodyPose(b).rotation); }
};

/// The ragdoll's joints with each anchor fixed in the frames of both its bones, as built.
class RagdollTest : public PhysicsScene {
 protected:
  // One joint's anchor stored twice, once per bone. While the joint holds, both copies map to the
  // same world point.
  struct Link {
    BodyId child, parent;
    glm::vec3 inChild, inParent;
  };

  // Must run before the first step, because the links take the bones' current poses as the correct
  // ones. The anchors are offset by `at` without any rotation, which fits only while the settings
  // keep their default rotation. Bone 0 is skipped, so its table entry is not read for a parent.
  void build(glm::vec3 at) {
    HumanRagdollSettings settings;
    settings.pose.position = at;
    doll = createHumanRagdoll(world, settings);
    for (std::size_t i = 1; i < kHumanBoneCount; ++i) {
      const glm::vec3 anchor = at + humanBoneTable()[i].anchor;
      const BodyId parent = doll.body(humanBoneTable()[i].parent);
      const BodyId child = doll.bodies[i];
      links.push_back({child, parent, toLocal(world.bodyPose(child), anchor), toLocal(world.bodyPose(parent), anchor)});
    }
  }
  /// The widest gap between the two halves of any joint now.
  float worstGap() const {
    float worst = 0.0f;
    for (const Link& l : links) {
      worst = std::max(worst, glm::length(toWorld(world.bodyPose(l.parent), l.inParent) -
                                          toWorld(world.bodyPose(l.child), l.inChild)));
    }
    return worst;
  }
  // Searches the whole log, not just the last step, and tries both orders because either bone may
  // be reported as body A.
  bool jointedPairTouched() const {
    for (const Link& l : links) {
      for (const Recorded& r : log) {
        if ((r.event.bodyA == l.parent && r.event.bodyB == l.child) ||
            (r.event.bodyA == l.child && r.event.bodyB == l.parent)) {
          return true;
        }
      }
    }
    return false;
  }

  HumanRagdoll doll;
  std::vector<Link> links;
};

TEST_F(RagdollTest, IsBuiltFromItsTable) {
  build(glm::vec3(0.0f, 3.0f, 0.0f));
  float mass = 0.0f;
  for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
    ASSERT_TRUE(world.isValid(doll.bodies[i])) << "bone " << i;
    ASSERT_TRUE(world.isValid(doll.shapes[i])) << "bone " << i;
    EXPECT_EQ(world.shapeGeometry(doll.shapes[i]).type, ShapeType::Capsule);
    mass += world.mass(doll.bodies[i]);
  }
  for (std::size_t i = 0; i < kHumanJointCount; ++i) EXPECT_TRUE(world.isValid(doll.joints[i])) << "joint " << i;
  EXPECT_NEAR(mass, 10.0f, 1e-4f);
  // Nothing has stepped yet, so this compares the toLocal and toWorld round trips of both bones,
  // which must land on exactly the same floats.
  EXPECT_EQ(worstGap(), 0.0f);
}

TEST_F(RagdollTest, HangingRagdollStaysJoinedWhenPushed) {
  build(glm::vec3(0.0f, 3.0f, 0.0f));
  // With bodyB left null the spine hangs from a fixed point in the world. Spans of 3 radians,
  // close to half a turn, leave the swing and twist almost free, so it is the anchor that carries
  // the doll.
  ConeTwistJointDef hold;
  hold.bodyA = doll.body(HumanBone::Spine);
  hold.anchor = glm::vec3(0.0f, 3.3f, 0.0f);
  hold.swingSpan1 = hold.swingSpan2 = hold.twistSpan = 3.0f;
  ASSERT_FALSE(world.createConeTwistJoint(hold).isNull());
  world.applyImpulse(doll.body(HumanBone::Pelvis), glm::vec3(5.0f, 0.0f, 0.0f));
  float worst = 0.0f;
  // Measured after every step, since a gap that opens and closes again would not show at the end.
  for (int i = 0; i < 200; ++i) {
    run(1);
    worst = std::max(worst, worstGap());
  }
  EXPECT_LT(worst, 0.02f);
  // Guards against an empty pass: a doll that did not move would also keep its joints closed.
  EXPECT_GT(glm::length(world.bodyPose(doll.body(HumanBone::LowerLegLeft)).position - glm::vec3(-0.08f, 2.5f, 0.0f)), 0.01f)
      << "the push did swing it";
  EXPECT_FALSE(jointedPairTouched());
}

TEST_F(RagdollTest, DroppedRagdollGivesOnImpactAndCloses) {
  floor();
  build(glm::vec3(0.0f, 3.0f, 0.0f));
  float worst = 0.0f;
  for (int i = 0; i < 150; ++i) {
    run(1);
    worst = std::max(worst, worstGap());
  }
  // The sequential-impulse solver lets joints stretch for a few steps on a hard landing.
  EXPECT_LT(worst, 0.12f);
  // Time to settle. The bound then drops from 0.12 to 0.01, so a stretch left over from the
  // landing fails the test.
  run(100);
  EXPECT_LT(worstGap(), 0.01f);
  const float pelvisY = world.bodyPose(doll.body(HumanBone::Pelvis)).position.y;
  EXPECT_GT(pelvisY, 0.0f) << "nothing fell through the floor";
  EXPECT_LT(pelvisY, 0.3f) << "it lies on the floor";
  EXPECT_FALSE(jointedPairTouched());
}

// Angles are in radians. The expected bounds lie a little outside the limits to leave room for
// overshoot: an upper limit of 0.3 is checked as below 0.35, while `reach` 0.28 demands that the
// bar really gets there.
struct HingeCase {
  const char* name;
  float lower, upper;
  float spin;  // initial angular speed about +z
  float expectMin, expectMax;
  float reach;  // the angle must get at least this far in the direction of the spin
};

class HingeLimitTest : public FloatingJointTest, public ::testing::WithParamInterface<HingeCase> {};

// A bar hinged at its top to the world about +z, given a spin: the limits hold the angle of the
// bar's rotation about +z.
TEST_P(HingeLimitTest, AngleStaysWithinTheLimits) {
  const HingeCase& c = GetParam();
  // The centre is half a length below the origin, which puts the top of the bar, local (0, 0.5,
  // 0), exactly on the anchor. The distance of that point from the origin is therefore the hinge's
  // error.
  const BodyId bar = body(BodyType::Dynamic, glm::vec3(0.0f, -0.5f, 0.0f));
  box(bar, glm::vec3(0.05f, 0.5f, 0.05f));
  HingeJointDef def;
  def.bodyA = bar;
  def.anchor = glm::vec3(0.0f);
  def.axis = glm::vec3(0.0f, 0.0f, 1.0f);
  def.enableLimit = true;
  def.lowerAngle = c.lower;
  def.upperAngle = c.upper;
  ASSERT_FALSE(world.createHingeJoint(def).isNull());
  world.setAngularVelocity(bar, glm::vec3(0.0f, 0.0f, c.spin));
  // Both start at the built angle, zero, so `lo` cannot end above it nor `hi` below it.
  float lo = 0.0f, hi = 0.0f;
  for (int i = 0; i < 100; ++i) {
    run(1);
    lo = std::min(lo, angleAboutZ(bar));
    hi = std::max(hi, angleAboutZ(bar));
  }
  EXPECT_GT(lo, c.expectMin);
  EXPECT_LT(hi, c.expectMax);
  // For a negative spin the sign is flipped to compare with a positive reach: with a lower limit
  // of -0.3, `lo` must end between -0.35 and -0.28.
  EXPECT_GT(c.spin > 0.0f ? hi : -lo, c.reach) << "positive angles turn A about +axis";
  // The top of the bar stays at the hinge.
  EXPECT_LT(glm::length(toWorld(world.bodyPose(bar), glm::vec3(0.0f, 0.5f, 0.0f))), 0.01f);
}

// The generator turns each case's name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Limits, HingeLimitTest,
                         ::testing::Values(HingeCase{"PositiveSpinStopsAtUpper", -0.1f, 0.3f, 4.0f, -0.15f, 0.35f, 0.28f},
                                           HingeCase{"NegativeSpinStopsAtLower", -0.3f, 0.1f, -4.0f, -0.35f, 0.15f, 0.28f},
                                           HingeCase{"WideRangeLetsItTurnFar", -3.0f, 3.0f, 4.0f, -3.1f, 3.1f, 1.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FloatingJointTest, ConeTwistHoldsTheSwingInsideItsCone) {
  const BodyId arm = body(BodyType::Dynamic, glm::vec3(0.0f, -0.5f, 0.0f));
  box(arm, glm::vec3(0.05f, 0.5f, 0.05f));
  ConeTwistJointDef def;
  def.bodyA = arm;
  def.twistAxis = glm::vec3(0.0f, -1.0f, 0.0f);
  def.swingSpan1 = 0.4f;
  def.swingSpan2 = 0.4f;
  def.twistSpan = 0.2f;
  ASSERT_FALSE(world.createConeTwistJoint(def).isNull());
  // At right angles to the twist axis y, so the arm starts with pure swing, about x and z at once.
  world.setAngularVelocity(arm, glm::vec3(3.0f, 0.0f, 4.0f));
  float worst = 0.0f;
  for (int i = 0; i < 100; ++i) {
    run(1);
    const glm::vec3 along = world.bodyPose(arm).rotation * glm::vec3(0.0f, -1.0f, 0.0f);
    // The angle away from straight down: at rest along.y is -1, giving acos(1) = 0. Without the
    // clamp, rounding just past 1 would give NaN, and std::max would silently drop it.
    worst = std::max(worst, std::acos(std::clamp(-along.y, -1.0f, 1.0f)));
  }
  EXPECT_GT(worst, 0.3f) << "it does swing";
  EXPECT_LT(worst, 0.5f) << "but not past the cone";
}

class CollideConnectedTest : public FloatingJointTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CollideConnectedTest, JointedBodiesDoNotCollideUnlessAskedTo) {
  {
    const bool collide = GetParam();
    const BodyId a = body(BodyType::Dynamic, glm::vec3(0.0f));
    // Centres 0.6 apart with half extents of 0.5 make the boxes overlap by 0.4, so a contact is
    // certain unless the joint suppresses it.
    const BodyId b = body(BodyType::Dynamic, glm::vec3(0.6f, 0.0f, 0.0f));
    const ShapeId sa = box(a, glm::vec3(0.5f));
    const ShapeId sb = box(b, glm::vec3(0.5f));
    HingeJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.anchor = glm::vec3(0.3f, 0.0f, 0.0f);
    def.collideConnected = collide;
    world.createHingeJoint(def);
    run(5);
    EXPECT_EQ(about(sa, sb).empty(), !collide) << "collideConnected " << collide;
    if (!collide) {
      // With no contact and no gravity nothing pushes the overlapping boxes apart, so the distance
      // stays as built.
      EXPECT_NEAR(world.bodyPose(b).position.x - world.bodyPose(a).position.x, 0.6f, 1e-3f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Both, CollideConnectedTest, ::testing::Bool());

TEST_F(JointTest, JointCreatedOnTouchingBodiesStopsTheirContact) {
  const BodyId a = body(BodyType::Dynamic, glm::vec3(0.0f));
  const BodyId b = body(BodyType::Dynamic, glm::vec3(0.9f, 0.0f, 0.0f));
  world.setGravityEnabled(a, false);
  world.setGravityEnabled(b, false);
  const ShapeId sa = box(a, glm::vec3(0.5f));
  const ShapeId sb = box(b, glm::vec3(0.5f));
  // The contact has to exist before the joint does; the boxes overlap by 0.1, so one step reports
  // the enter.
  run(1);
  ASSERT_EQ(lastStep(sa, sb), (std::vector<T>{T::ContactEnter}));
  HingeJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  // Read after the step, as the contact may already have moved the body.
  def.anchor = world.bodyPose(a).position;
  world.createHingeJoint(def);
  run(1);
  EXPECT_EQ(lastStep(sa, sb), (std::vector<T>{T::ContactExit}));
}

TEST_F(JointTest, DestroyingABodyRemovesItsJoints) {
  const BodyId a = body(BodyType::Dynamic, glm::vec3(0.0f));
  const BodyId b = body(BodyType::Dynamic, glm::vec3(1.0f, 0.0f, 0.0f));
  box(a, glm::vec3(0.2f));
  box(b, glm::vec3(0.2f));
  HingeJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  const JointId j = world.createHingeJoint(def);
  ASSERT_EQ(world.jointCount(), 1u);
  world.destroyBody(b);
  EXPECT_FALSE(world.isValid(j));
  EXPECT_EQ(world.jointCount(), 0u);
  run(5);  // the remaining body steps without its partner
  // Falling shows that the body is still simulated and no longer held by the joint.
  EXPECT_LT(world.bodyPose(a).position.y, 0.0f);
}

TEST_F(JointTest, AJointHoldsWhenItsBodyGainsAShapeThatMovesTheCentreOfMass) {
  const BodyId bar = body(BodyType::Dynamic, glm::vec3(0.0f, -0.5f, 0.0f));
  box(bar, glm::vec3(0.05f, 0.5f, 0.05f));
  ConeTwistJointDef def;
  def.bodyA = bar;
  def.twistAxis = glm::vec3(0.0f, -1.0f, 0.0f);
  world.createConeTwistJoint(def);
  // Lets the joint work with the old centre of mass before the new shape shifts it.
  run(10);
  // A heavy lump at the bottom end: the centre of mass drops, the hinge point must not.
  sphere(bar, 0.3f, false, glm::vec3(0.0f, -0.5f, 0.0f));
  world.setAngularVelocity(bar, glm::vec3(0.0f, 0.0f, 2.0f));
  run(100);
  // Local (0, 0.5, 0) is the top of the bar, built at the world origin. An anchor still measured
  // from the old centre of mass would pull this point away.
  EXPECT_LT(glm::length(toWorld(world.bodyPose(bar), glm::vec3(0.0f, 0.5f, 0.0f))), 0.01f);
}

struct BadJoint {
  const char* name;
  HingeJointDef def;
  const char* fragment;
};

class BadJointTest : public PhysicsScene, public ::testing::WithParamInterface<BadJoint> {};

// Generation 1 in a case marks a place for the live body, whose id is unknown when the cases are
// built. {0, 7} is left alone and stays stale; {} stays null, which is an error for bodyA but
// means the world for bodyB.
TEST_P(BadJointTest, IsRefusedWithAnError) {
  const BodyId a = body(BodyType::Dynamic, glm::vec3(0.0f));
  HingeJointDef def = GetParam().def;
  if (def.bodyA.generation == 1) def.bodyA = a;
  if (def.bodyB.generation == 1) def.bodyB = a;
  LogCapture capture;
  EXPECT_TRUE(world.createHingeJoint(def).isNull());
  // On failure prints the first captured line; the empty check keeps [0] from reading past an
  // empty list.
  EXPECT_TRUE(capture.contains(GetParam().fragment)) << (capture.lines().empty() ? "" : capture.lines()[0].text);
  EXPECT_EQ(world.jointCount(), 0u);
}

HingeJointDef hinge(BodyId a, BodyId b, glm::vec3 axis, bool limit = false, float lo = 0, float hi = 0) {
  HingeJointDef d;
  d.bodyA = a;
  d.bodyB = b;
  d.axis = axis;
  d.enableLimit = limit;
  d.lowerAngle = lo;
  d.upperAngle = hi;
  return d;
}
constexpr BodyId kLive{0, 1};  // replaced by the test's body

INSTANTIATE_TEST_SUITE_P(
    Definitions, BadJointTest,
    ::testing::Values(BadJoint{"NoBodyA", hinge({}, {}, {0, 0, 1}), "bodyA is null"},
                      BadJoint{"StaleBodyB", hinge(kLive, BodyId{0, 7}, {0, 0, 1}), "bodyB is stale"},
                      BadJoint{"SameBody", hinge(kLive, kLive, {0, 0, 1}), "same body"},
                      BadJoint{"ZeroAxis", hinge(kLive, {}, {0, 0, 0}), "axis"},
                      BadJoint{"InvertedLimits", hinge(kLive, {}, {0, 0, 1}, true, 0.5f, -0.5f), "lowerAngle 0.5"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace engine::test
