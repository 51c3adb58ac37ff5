#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeDef.h"

namespace engine {

/// The bones of the standard 11-bone character, in table order (every parent before its children).
enum class HumanBone : std::uint8_t {
  Pelvis,
  Spine,
  Head,
  UpperArmLeft,
  LowerArmLeft,
  UpperArmRight,
  LowerArmRight,
  UpperLegLeft,
  LowerLegLeft,
  UpperLegRight,
  LowerLegRight,
};
inline constexpr std::size_t kHumanBoneCount = 11;
inline constexpr std::size_t kHumanJointCount = kHumanBoneCount - 1;

enum class HumanJointType : std::uint8_t { None, Hinge, ConeTwist };

/// One row of the character's table, in the character's frame at scale 1.
struct HumanBoneDef {
  HumanBone parent;  ///< the pelvis names itself
  glm::vec3 center;  ///< the bone's body frame sits here, unrotated
  float radius;      ///< capsule
  float height;      ///< capsule, end to end
  Axis axis;
  float massFraction;  ///< of the total mass
  HumanJointType joint;
  glm::vec3 anchor;  ///< joint to the parent
  /// Hinge (about +z): lower and upper angle of the bone relative to its parent. Cone-twist
  /// (twist about +y, plane axis +z): swingSpan1, swingSpan2, twistSpan.
  float limit0;
  float limit1;
  float limit2;
};

/// The table, indexed by HumanBone.
std::span<const HumanBoneDef, kHumanBoneCount> humanBoneTable();

/// How to place and weigh the character. The figure stands upright in its own frame, pelvis at
/// the origin, facing +z, about 1.26 units from sole to crown at scale 1.
struct HumanRagdollSettings {
  Pose pose;
  float scale = 1.0f;
  float totalMass = 10.0f;
  BodyType type = BodyType::Dynamic;
  float linearDamping = 0.05f;
  /// High angular damping keeps a dangling chain of bones from spinning up.
  float angularDamping = 0.85f;
};

/// The bodies, shapes (one capsule per bone) and joints of one character. Index the arrays with
/// HumanBone; joints[i - 1] ties bone i to its parent.
struct HumanRagdoll {
  std::array<BodyId, kHumanBoneCount> bodies{};
  std::array<ShapeId, kHumanBoneCount> shapes{};
  std::array<JointId, kHumanJointCount> joints{};

  BodyId body(HumanBone bone) const { return bodies[static_cast<std::size_t>(bone)]; }
};

/// Builds the character from a fixed table of bones and joints: cone-twist joints at the neck,
/// the waist, the shoulders and the hips, hinges about z at the elbows and knees.
HumanRagdoll createHumanRagdoll(PhysicsWorld& world, const HumanRagdollSettings& settings);

}  // namespace engine
