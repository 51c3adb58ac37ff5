#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

/// The scene's light and its soft shadows, set from the scene: while enabled it writes its
/// values into the world's graphics environment (the backdrop colours stay as they are).
class SceneLighting final : public Component {
 public:
  /// Direction the key light travels (from the light into the scene).
  glm::vec3 lightDirection{-0.35f, -0.8f, -0.5f};
  float lightIntensity = 0.85f;
  glm::vec3 skyAmbient{0.62f, 0.68f, 0.80f};
  glm::vec3 groundAmbient{0.38f, 0.34f, 0.36f};
  float rimStrength = 0.35f;
  /// Shadows on the backdrop: offset (world units), darkness (0: none), colour, width of their
  /// soft rim (world units).
  glm::vec3 dropShadowOffset{0.22f, -0.42f, 0.0f};
  float dropShadowStrength = 0.0f;
  glm::vec3 dropShadowColor{0.10f, 0.12f, 0.28f};
  float dropShadowSoftness = 0.07f;

  /// Writes the values into the graphics environment again (after a field changed).
  void apply();

 protected:
  void onEnable() override;
};

}  // namespace engine
