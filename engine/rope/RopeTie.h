#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/rope/RopePose.h"

namespace engine {

class RopeBodyLink;

enum class RopeTieKind : uint8_t {
  /// Holds nothing: its particles move freely.
  None,
  /// The particles follow a pose given per step, exactly; the target feels nothing.
  Static,
  /// The particles ride on a rigid body; the rope pulls the body and the body pulls the rope.
  Dynamic,
};

/// Ties a group of a rope's particles to a target. The particles keep where they were relative to
/// the target at the first step after the target was set (their bind offsets), so retargeting at
/// run time never makes the rope jump.
class RopeTie {
 public:
  explicit RopeTie(std::vector<int> particles);
  /// Becomes what RopeTie(particles) would be, in the buffers it already has.
  void reuse(std::span<const int> particles);

  std::span<const int> particles() const { return particles_; }
  RopeTieKind kind() const { return kind_; }

  /// Follow `pose` (and what setTargetPose() gives later), binding at the next step.
  void setStaticTarget(const RopePose& pose);
  /// Couple to `body`, binding at the next step. The body is not owned: clear or retarget the
  /// tie before the body goes away. Null is clearTarget().
  void setDynamicTarget(RopeBodyLink* body);
  /// Let the particles go; they keep their velocity.
  void clearTarget();

  /// Where a static target is at the end of the coming step; the particles move there smoothly over
  /// the step's substeps, at most at the world's maxAnchorSpeed (a farther move is caught up over
  /// the steps after). Ignored by the other kinds.
  void setTargetPose(const RopePose& pose) { pose_ = pose; }
  const RopePose& targetPose() const { return pose_; }
  /// Where a static tie holds its particles after the last step: the target pose, or on the way to
  /// it while a jump of the target is being caught up.
  const RopePose& heldPose() const { return previousPose_; }
  RopeBodyLink* body() const { return body_; }

  /// True once the bind offsets have been taken (at the first step after a target was set).
  bool bound() const { return kind_ != RopeTieKind::None && !needsBind_; }
  /// Each particle's place in the target's frame, in the order of particles(); valid when bound().
  std::span<const glm::vec3> localOffsets() const { return offsets_; }

 private:
  friend class RopeSimulation;
  friend class RopeWorld;

  std::vector<int> particles_;
  std::vector<glm::vec3> offsets_;
  RopeTieKind kind_ = RopeTieKind::None;
  bool needsBind_ = false;
  RopeBodyLink* body_ = nullptr;
  RopePose bindPose_;
  /// Where the particles were held at the end of the last step.
  RopePose previousPose_;
  /// Where they are held at the end of the step under way (pose_, or short of it after a jump).
  RopePose stepPose_;
  RopePose pose_;
  /// Catching up a jump of the target: how fast the held place moves, and where the target was
  /// at the last step (its own speed).
  bool catchingUp_ = false;
  glm::vec3 heldVelocity_{0.0f};
  glm::vec3 lastTarget_{0.0f};
  /// Index of the body's proxy in the world, for the step under way.
  int proxy_ = -1;
  /// Holds its particles in the step under way (false while its body's state is not finite).
  bool holding_ = false;
};

}  // namespace engine
