#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsIds.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;

/// Ties the rigid body on its object to `connectedBody` (or to the world when it has none). The
/// anchor and axes are in the object's local space and are read when the joint is made, which
/// is when both bodies exist: the joint holds them as they are at that moment. The two bodies do
/// not collide with each other unless enableCollision is set.
class Joint : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  glm::vec3 anchor{0.0f};
  /// The hinge axis, or the twist axis of a character joint.
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  bool enableCollision = false;

  /// The joint in the physics world (null until both bodies exist).
  JointId joint() const { return joint_; }

 protected:
  Joint() = default;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;

  /// Makes the joint in the physics world between two existing bodies (connected: none for the
  /// world).
  virtual JointId create(PhysicsSystem& system, BodyId own, BodyId connected) = 0;

  PhysicsSystem* system_ = nullptr;
  JointId joint_;
  BodyId ownBody_;
  BodyId connectedBody_;
  /// The physics world refused the joint for these bodies (logged once); not retried until a
  /// body changes.
  bool createFailed_ = false;
  /// The joint graph's version and the connected body when the joint was last checked: while
  /// both stay, the joint is as it should be.
  std::uint64_t checkedGraph_ = 0;
  const Rigidbody* checkedConnected_ = nullptr;
};

/// Limits of a hinge, in degrees, of the body's turn about the axis relative to the connected
/// body (0: as they were when the joint was made).
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;
};

}  // namespace engine
