#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// A world ray, for picking under a finger.
struct Ray {
  glm::vec3 origin;
  glm::vec3 direction;  ///< unit length
};

/// View and projection matrices chosen by the caller (right-handed, GL clip space).
struct Camera {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};

  /// A perspective camera at `eye` looking at `target`; `fovY` in radians.
  static Camera lookAt(glm::vec3 eye, glm::vec3 target, glm::vec3 up, float fovY, float aspect,
                       float nearPlane, float farPlane);

  /// Where the camera sits in the world (lines face it, the rim light uses it).
  glm::vec3 position() const;
  /// Where a world point lands in a viewport of `size` pixels, origin top-left, y down (the
  /// overlay's coordinates). The z part is the depth in [0, 1]; behind the camera it is > 1.
  glm::vec3 worldToScreen(glm::vec3 world, glm::vec2 size) const;
  /// The ray through a point of a viewport of `size` pixels (origin top-left).
  Ray screenRay(glm::vec2 screen, glm::vec2 size) const;
};

}  // namespace engine
