/*
 * Builds the view from the object's transform, widening its vertical angle until the requested
 * width and height fit, and converts between screen and world through that same view.
 */
#include "engine/graphics/SceneCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"

namespace engine {

SceneCamera* SceneCamera::main(const World& world) {
  GraphicsSystem* g = world.system<GraphicsSystem>();
  return g ? g->mainCamera() : nullptr;
}

void SceneCamera::onEnable() { GraphicsSystem::require(world()).add(*this); }
void SceneCamera::onDisable() {
  if (GraphicsSystem* g = world().system<GraphicsSystem>()) g->remove(*this);
}

float SceneCamera::effectiveFieldOfView(float aspect) const {
  float fov = glm::radians(fieldOfView);
  const glm::vec3 eye = transform().position();
  const float dist = focusDistance > 0.0f ? focusDistance : std::max(std::abs(eye.z), 0.01f);
  if (fitHeight > 0.0f) fov = std::max(fov, 2.0f * std::atan(fitHeight * 0.5f / dist));
  // The width is turned into the height it needs through the aspect: fitWidth 10 at aspect 0.5 and
  // distance 10 needs a height of 20, so 2 * atan(1), or 90 degrees.
  if (fitWidth > 0.0f && aspect > 0.0f) fov = std::max(fov, 2.0f * std::atan(fitWidth * 0.5f / aspect / dist));
  // Capped short of 180 degrees, where the tangent of the half angle would grow without bound.
  return glm::degrees(std::min(fov, glm::radians(170.0f)));
}

Camera SceneCamera::view(glm::vec2 size) const {
  // A viewport without height counts as square, which avoids a division by zero.
  const float aspect = size.y > 0 ? size.x / size.y : 1.0f;
  const glm::vec3 eye = transform().position();
  const glm::vec3 look = transform().transformDirection(glm::vec3(0, 0, -1));
  const glm::vec3 up = transform().transformDirection(glm::vec3(0, 1, 0));
  return Camera::lookAt(eye, eye + look, up, glm::radians(effectiveFieldOfView(aspect)), aspect, nearClip, farClip);
}

Ray SceneCamera::screenPointToRay(glm::vec2 screen, glm::vec2 size) const { return view(size).screenRay(screen, size); }

glm::vec3 SceneCamera::worldToScreenPoint(const glm::vec3& world, glm::vec2 size) const {
  return view(size).worldToScreen(world, size);
}

}  // namespace engine
