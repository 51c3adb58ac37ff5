#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace engine {

/// How a RopeWorld steps its ropes.
struct RopeSettings {
  /// Substeps per step: small substeps make a stiff rope out of few passes each.
  int substeps = 10;
  /// Passes per substep over the constraints, tethers and colliders.
  int iterations = 2;
  /// m/s², world space.
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  /// 1/s: the fraction of particle velocity lost per second (bodies keep their own damping).
  float damping = 0.1f;
  /// m/s: how fast a particle may be pushed out of a collider (per pass, at most this times the
  /// substep). A particle pinched between two colliders, or driven deep into one, comes out over a
  /// few substeps instead of jumping and flinging the rope.
  float maxDepenetrationSpeed = 5.0f;
  /// Colliders whose layers share no bit with this mask are ignored.
  uint32_t collisionMask = 0xFFFFFFFFu;
};

}  // namespace engine
