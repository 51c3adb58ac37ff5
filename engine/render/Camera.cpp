/*
 * Converts between world space and viewport pixels through one view and projection pair.
 * worldToScreen() and screenRay() apply opposite mappings, so they agree only when given the same
 * viewport size.
 */
#include "engine/render/Camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace engine {

Camera Camera::lookAt(glm::vec3 eye, glm::vec3 target, glm::vec3 up, float fovY, float aspect,
                      float nearPlane, float farPlane) {
  Camera camera;
  camera.view = glm::lookAt(eye, target, up);
  camera.projection = glm::perspective(fovY, aspect, nearPlane, farPlane);
  return camera;
}

// The inverse view takes camera space to world space, so its last column is where the camera's
// origin lands.
glm::vec3 Camera::position() const { return glm::vec3(glm::inverse(view)[3]); }

glm::vec3 Camera::worldToScreen(glm::vec3 world, glm::vec2 size) const {
  const glm::vec4 clip = projection * view * glm::vec4(world, 1.0f);
  // Dividing by a zero or negative w would give infinities or a mirrored point, so depth 2 marks
  // the result instead.
  if (clip.w <= 0.0f) return {0.0f, 0.0f, 2.0f};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, ndc.z * 0.5f + 0.5f};
}

Ray Camera::screenRay(glm::vec2 screen, glm::vec2 size) const {
  const glm::mat4 inverse = glm::inverse(projection * view);
  // In a viewport 200 pixels wide, 150 becomes 0.5; an empty side falls back to the centre.
  const float x = size.x > 0.0f ? screen.x / size.x * 2.0f - 1.0f : 0.0f;
  const float y = size.y > 0.0f ? 1.0f - screen.y / size.y * 2.0f : 0.0f;
  glm::vec4 nearPoint = inverse * glm::vec4(x, y, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(x, y, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  return {glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

}  // namespace engine
