#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// A ball joint for ragdoll limbs: the twist about `axis` and the swing of the axis are limited.
/// swing1Limit is the swing about `swingAxis`, swing2Limit the swing about axis x swingAxis;
/// all in degrees. The twist range is symmetric: the larger of the two twist limits is used.
class CharacterJoint final : public Joint {
 public:
  glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};
  float lowTwistLimit = -20.0f;
  float highTwistLimit = 70.0f;
  float swing1Limit = 40.0f;
  float swing2Limit = 40.0f;

 private:
  JointId create(PhysicsSystem& system, BodyId own, BodyId connected) override;
};

}  // namespace engine
