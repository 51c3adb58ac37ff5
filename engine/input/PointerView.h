#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// What finger input needs to know of the view: the world ray under a screen point and where a
/// world point lands on screen (pixels, origin top left), and whether the interface covers a
/// point. The app provides one to the world (it knows the camera and the interface).
class PointerView {
 public:
  virtual ~PointerView() = default;
  virtual bool screenRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const = 0;
  virtual bool worldToScreen(const glm::vec3& world, glm::vec2& screen) const = 0;
  /// True when an interface control under the point takes the touch (world input ignores it).
  virtual bool overInterface(glm::vec2 screen) const { return false; }
};

}  // namespace engine
