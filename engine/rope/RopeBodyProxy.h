#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine {

class RopeBodyLink;

/// A rigid body as the rope world moves it during one step: it starts where the body is, moves the
/// way the physics step would move it, and takes the rope's corrections. At the end of the step the
/// corrections become the impulses handed to the real body.
struct RopeBodyProxy {
  RopeBodyLink* link = nullptr;
  float inverseMass = 0.0f;
  /// World-space, taken at the start of the step and kept for it.
  glm::mat3 inverseInertia{0.0f};
  bool gravity = true;
  /// Has a non-zero inverse inertia: the proxy turns and angular impulses are handed back.
  bool turns = false;
  /// The body's state was finite; a rope lets go of a body that is not, for the step.
  bool valid = true;

  glm::vec3 startPosition{0.0f};
  glm::vec3 startVelocity{0.0f};
  glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 startAngularVelocity{0.0f};

  /// Velocity the body had at the end of the last step's last substep beyond the velocity its
  /// physics step left it with (that step's average); carried into this step's prediction so that
  /// the rope sees the body move as it would on its own substeps.
  glm::vec3 lead{0.0f};

  glm::vec3 position{0.0f};
  glm::vec3 previous{0.0f};
  /// Where the substep's prediction put the centre, before the rope's corrections.
  glm::vec3 predicted{0.0f};
  /// How far the rope moved the body back toward it before the substeps (see settleBodies).
  glm::vec3 settled{0.0f};
  glm::vec3 velocity{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 angularVelocity{0.0f};

  /// Angular positional impulse (kg·m²/s·s) received so far in this step, about the centre.
  glm::vec3 receivedAngular{0.0f};
  /// Sum over the substeps of the received angular impulses: a turn made at substep j keeps turning
  /// the body for the substeps left, so it is counted once per substep that follows it.
  glm::vec3 weightedAngular{0.0f};

  bool dynamic() const { return inverseMass > 0.0f; }
};

}  // namespace engine
