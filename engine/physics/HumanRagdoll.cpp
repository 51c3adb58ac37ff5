/*
 * Lays out a jointed human figure from a fixed table and creates its bodies, capsules and joints
 * in a physics world. One pass makes a body and a capsule for each row, and a second pass ties
 * each bone except the pelvis to its parent. The joints need both body ids, so the bodies must all
 * exist first. Both passes place their points with the same transform, so bones and anchors still
 * meet at any scale and pose.
 */
#include "engine/physics/HumanRagdoll.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

using B = HumanBone;
using J = HumanJointType;
constexpr float kL = -0.22f;  // shoulder line, left
constexpr float kR = 0.22f;
constexpr float kHipL = -0.08f;
constexpr float kHipR = 0.08f;

// Lengths in units at scale 1; mass fractions add up to 1.
const HumanBoneDef kBones[kHumanBoneCount] = {
    {B::Pelvis, {0.0f, 0.0f, 0.0f}, 0.08f, 0.26f, Axis::X, 0.15f, J::None, {}, 0, 0, 0},
    {B::Pelvis, {0.0f, 0.21f, 0.0f}, 0.09f, 0.30f, Axis::Y, 0.25f, J::ConeTwist, {0.0f, 0.06f, 0.0f}, 0.5f, 0.3f, 0.2f},
    {B::Spine, {0.0f, 0.47f, 0.0f}, 0.08f, 0.18f, Axis::Y, 0.08f, J::ConeTwist, {0.0f, 0.37f, 0.0f}, 0.6f, 0.4f, 0.3f},
    {B::Spine, {kL, 0.23f, 0.0f}, 0.04f, 0.22f, Axis::Y, 0.05f, J::ConeTwist, {kL, 0.34f, 0.0f}, 1.2f, 0.8f, 0.3f},
    {B::UpperArmLeft, {kL, 0.01f, 0.0f}, 0.035f, 0.22f, Axis::Y, 0.04f, J::Hinge, {kL, 0.12f, 0.0f}, 0.0f, 2.0f, 0},
    {B::Spine, {kR, 0.23f, 0.0f}, 0.04f, 0.22f, Axis::Y, 0.05f, J::ConeTwist, {kR, 0.34f, 0.0f}, 1.2f, 0.8f, 0.3f},
    {B::UpperArmRight, {kR, 0.01f, 0.0f}, 0.035f, 0.22f, Axis::Y, 0.04f, J::Hinge, {kR, 0.12f, 0.0f}, 0.0f, 2.0f, 0},
    {B::Pelvis, {kHipL, -0.20f, 0.0f}, 0.055f, 0.28f, Axis::Y, 0.10f, J::ConeTwist, {kHipL, -0.06f, 0.0f}, 1.0f, 0.4f, 0.2f},
    {B::UpperLegLeft, {kHipL, -0.50f, 0.0f}, 0.05f, 0.30f, Axis::Y, 0.07f, J::Hinge, {kHipL, -0.35f, 0.0f}, -2.0f, 0.0f, 0},
    {B::Pelvis, {kHipR, -0.20f, 0.0f}, 0.055f, 0.28f, Axis::Y, 0.10f, J::ConeTwist, {kHipR, -0.06f, 0.0f}, 1.0f, 0.4f, 0.2f},
    {B::UpperLegRight, {kHipR, -0.50f, 0.0f}, 0.05f, 0.30f, Axis::Y, 0.07f, J::Hinge, {kHipR, -0.35f, 0.0f}, -2.0f, 0.0f, 0},
};

}  // namespace

std::span<const HumanBoneDef, kHumanBoneCount> humanBoneTable() { return std::span<const HumanBoneDef, kHumanBoneCount>(kBones); }

HumanRagdoll createHumanRagdoll(PhysicsWorld& world, const HumanRagdollSettings& settings) {
  HumanRagdoll r;
  const float s = settings.scale;
  const glm::quat q = glm::normalize(settings.pose.rotation);
  // Scales first, then turns, then moves. At scale 2, unrotated and placed at (0, 1, 0), the
  // spine's centre (0, 0.21, 0) lands at (0, 1.42, 0).
  auto toWorld = [&](glm::vec3 p) { return settings.pose.position + q * (p * s); };

  for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
    const HumanBoneDef& row = kBones[i];
    BodyDef def;
    def.type = settings.type;
    // Bones all start with the figure's own rotation. The capsule's axis, not the body's rotation,
    // is what lays the pelvis across while the limbs stand upright.
    def.pose = Pose{toWorld(row.center), q};
    // Scale does not change the weight: a total of 10 gives the spine 2.5 at any size.
    def.mass = settings.totalMass * row.massFraction;
    def.linearDamping = settings.linearDamping;
    def.angularDamping = settings.angularDamping;
    r.bodies[i] = world.createBody(def);
    ShapeDef shape;
    shape.geometry = ShapeGeometry::capsule(row.radius * s, row.height * s, row.axis);
    r.shapes[i] = world.createShape(r.bodies[i], shape);
  }
  // Starts at 1 because the pelvis names itself as parent and has no joint.
  for (std::size_t i = 1; i < kHumanBoneCount; ++i) {
    const HumanBoneDef& row = kBones[i];
    const BodyId parent = r.bodies[static_cast<std::size_t>(row.parent)];
    if (row.joint == J::Hinge) {
      HingeJointDef def;
      def.bodyA = r.bodies[i];
      def.bodyB = parent;
      def.anchor = toWorld(row.anchor);
      def.axis = q * glm::vec3(0.0f, 0.0f, 1.0f);
      def.enableLimit = true;
      // Angles count from the pose just built, with the limbs straight. An elbow's 0 to 2 rad and
      // a knee's -2 to 0 rad therefore bend in opposite directions, and neither goes past
      // straight.
      def.lowerAngle = row.limit0;
      def.upperAngle = row.limit1;
      r.joints[i - 1] = world.createHingeJoint(def);
    } else {
      ConeTwistJointDef def;
      def.bodyA = r.bodies[i];
      def.bodyB = parent;
      def.anchor = toWorld(row.anchor);
      def.twistAxis = q * glm::vec3(0.0f, 1.0f, 0.0f);
      def.planeAxis = q * glm::vec3(0.0f, 0.0f, 1.0f);
      def.swingSpan1 = row.limit0;
      def.swingSpan2 = row.limit1;
      def.twistSpan = row.limit2;
      r.joints[i - 1] = world.createConeTwistJoint(def);
    }
  }
  return r;
}

}  // namespace engine
