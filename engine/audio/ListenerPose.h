#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// Where the ears are, in the axes of Transform: the listener's right is rotation * +x, up
/// rotation * +y, and it faces rotation * +z (so a listener on the camera hears on the right what
/// the camera's transform calls right).
struct ListenerPose {
  glm::vec3 position{0.f, 0.f, 0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

}  // namespace engine
