#pragma once

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsIds.h"

namespace engine {

/// A hinge turning about one axis. Anchor and axis are given in world space at creation; the
/// angle is 0 at that moment, and the limits are relative to it (radians).
struct HingeJointDef {
  /// The body the joint holds (a ragdoll's child bone).
  BodyId bodyA;
  /// What it hangs on (the parent bone); none: the world.
  BodyId bodyB;
  glm::vec3 anchor{0.0f};
  glm::vec3 axis{0.0f, 0.0f, 1.0f};
  bool enableLimit = false;
  /// In [-pi, pi], lowerAngle <= upperAngle. A positive angle is A turned about +axis relative
  /// to B.
  float lowerAngle = 0.0f;
  float upperAngle = 0.0f;
  /// Linked bodies do not collide unless this is set.
  bool collideConnected = false;
};

/// A ball joint whose swing is held inside a cone and whose twist about the bone is limited; what
/// a shoulder, a hip or a neck needs. Anchor and axes are in world space at creation.
struct ConeTwistJointDef {
  /// The body the joint holds (a ragdoll's child bone).
  BodyId bodyA;
  /// What it hangs on (the parent bone); none: the world.
  BodyId bodyB;
  glm::vec3 anchor{0.0f};
  /// The bone direction; twist turns about it.
  glm::vec3 twistAxis{0.0f, 1.0f, 0.0f};
  /// A direction across the bone (made perpendicular to twistAxis). swingSpan1 limits the swing
  /// about this axis, swingSpan2 the swing about twistAxis x planeAxis.
  glm::vec3 planeAxis{0.0f, 0.0f, 1.0f};
  /// Half-angles in radians, each in [0, pi].
  float swingSpan1 = 0.5f;
  float swingSpan2 = 0.5f;
  float twistSpan = 0.3f;
  bool collideConnected = false;
};

}  // namespace engine
