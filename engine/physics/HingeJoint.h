#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// A hinge about `axis` through `anchor`.
class HingeJoint final : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;

 private:
  JointId create(PhysicsSystem& system, BodyId own, BodyId connected) override;
};

}  // namespace engine
