#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace engine {

/// A perspective camera placed by its object's transform, looking along the object's -z (its
/// forward is +z of the object turned around: an unrotated camera looks from +z towards the
/// x-y plane, where the game plays). `fitWidth` / `fitHeight` keep at least that much of the
/// plane at `focusDistance` in view at any aspect; `fieldOfView` is the least vertical angle.
class SceneCamera final : public Component {
 public:
  float fieldOfView = 40.0f;  ///< degrees, vertical
  float nearClip = 0.3f;
  float farClip = 200.0f;
  float fitWidth = 0.0f;      ///< world units across the view at focusDistance (0: off)
  float fitHeight = 0.0f;     ///< world units up the view at focusDistance (0: off)
  float focusDistance = 0.0f; ///< 0: the distance from the camera to the plane z = 0
  int depth = 0;              ///< the lowest enabled depth is the main camera

  /// The camera the world is drawn with: the enabled camera of lowest depth (first on ties).
  static SceneCamera* main(const World& world);

  /// Backend matrices for a viewport of `size` pixels.
  Camera view(glm::vec2 size) const;
  /// The vertical field of view in degrees actually used for an aspect (width / height).
  float effectiveFieldOfView(float aspect) const;
  Ray screenPointToRay(glm::vec2 screen, glm::vec2 size) const;
  glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 size) const;

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
