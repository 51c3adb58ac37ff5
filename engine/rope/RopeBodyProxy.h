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

  glm::vec3 position{0.0f};
  glm::vec3 previous{0.0f};
  glm::vec3 velocity{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 angularVelocity{0.0f};

  /// Positional impulses (kg·m) received so far in this step, linear and about the centre.
  glm::vec3 receivedLinear{0.0f};
  glm::vec3 receivedAngular{0.0f};
  /// Sum over the substeps of the received impulses: a correction made at substep j keeps moving the
  /// body for the substeps left, so it is counted once per substep that follows it.
  glm::vec3 weightedLinear{0.0f};
  glm::vec3 weightedAngular{0.0f};

  bool dynamic() const { return inverseMass > 0.0f; }
};

}  // namespace engine
