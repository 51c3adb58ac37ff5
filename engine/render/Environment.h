#pragma once

#include <glm/vec3.hpp>

namespace engine {

/// The light of the scene and the backdrop behind it. Colours are sRGB.
struct Environment {
  /// Direction the sunlight travels (from the light into the scene); need not be unit length.
  glm::vec3 lightDirection{-0.35f, -0.8f, -0.5f};
  glm::vec3 lightColor{1.0f, 0.97f, 0.92f};
  float lightIntensity = 0.85f;
  /// Hemisphere ambient: what faces pointing up and down pick up from the surroundings.
  glm::vec3 skyAmbient{0.62f, 0.68f, 0.80f};
  glm::vec3 groundAmbient{0.38f, 0.34f, 0.36f};
  /// Strength of the soft edge light that keeps silhouettes readable against the backdrop.
  float rimStrength = 0.35f;
  /// Vertical backdrop gradient, top of the screen to the bottom.
  glm::vec3 backgroundTop{0.53f, 0.80f, 0.96f};
  glm::vec3 backgroundBottom{0.96f, 0.87f, 0.76f};
  /// Lighter glow behind the play area, added to the gradient (0: none).
  float backgroundGlow = 0.07f;
  /// How much the backdrop darkens towards the corners (0: none).
  float vignette = 0.10f;
  /// Shadows that opaque meshes cast on the backdrop behind the play area: each shape moved by
  /// `dropShadowOffset` (world units), darkened by `dropShadowStrength` (0: off), its edge fading
  /// out over `dropShadowSoftness` world units (0: a hard edge).
  glm::vec3 dropShadowOffset{0.22f, -0.42f, 0.0f};
  float dropShadowStrength = 0.0f;
  glm::vec3 dropShadowColor{0.10f, 0.12f, 0.28f};
  float dropShadowSoftness = 0.07f;
};

}  // namespace engine
