#pragma once

#include <glm/vec3.hpp>

namespace engine {

/// One point mass of a rope, in world space.
struct RopeParticle {
  glm::vec3 position{0.0f};
  /// Where the particle was at the start of the last substep; velocity is derived from it.
  glm::vec3 previous{0.0f};
  /// m/s; carried from substep to substep (gravity and damping act on it).
  glm::vec3 velocity{0.0f};
  /// 1/kg. 0 pins the particle where it is (a tie overrides it while it holds the particle).
  float inverseMass = 1.0f;
  /// Collision radius in metres.
  float radius = 0.05f;
};

}  // namespace engine
