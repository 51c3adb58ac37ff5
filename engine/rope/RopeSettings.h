#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace engine {

/// How a RopeWorld steps its ropes.
struct RopeSettings {
  /// Substeps per step. Small substeps keep a swing's energy: the loss per period falls with the
  /// substep's length.
  int substeps = 6;
  /// Most passes per substep over the constraints (each an exact solve of the chain's linearised
  /// constraints, then the tethers); passes stop once every constraint holds within 0.1% of its
  /// length, which one pass does but when the rope snaps taut. Then one pass over the colliders.
  int iterations = 3;
  /// m/s², world space.
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  /// 1/s: the fraction of particle velocity lost per second (bodies keep their own damping).
  float damping = 0.1f;
  /// m/s: how fast a particle may be pushed out of a collider (per pass, at most this times the
  /// substep). A particle pinched between two colliders, or driven deep into one, comes out over a
  /// few substeps instead of jumping and flinging the rope.
  float maxDepenetrationSpeed = 5.0f;
  /// m/s: the fastest a static target is followed. A target that moves farther in one step (a
  /// teleport, a reset, a track that jumps) is caught up at this speed over the following steps,
  /// and the rope never pulls a body toward where it is held faster than this: a jump throws
  /// nothing harder than a drag at this speed would.
  float maxAnchorSpeed = 10.0f;
  /// Colliders whose layers share no bit with this mask are ignored.
  uint32_t collisionMask = 0xFFFFFFFFu;
};

}  // namespace engine
