#pragma once

#include <glm/vec4.hpp>

namespace engine {

/// The tints of a button or toggle for each of its states. The tint multiplies the target
/// graphic's own colour when it is drawn (times colorMultiplier); the graphic's colour is kept.
struct ColorBlock {
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 highlightedColor{0.961f, 0.961f, 0.961f, 1.0f};
  glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  float colorMultiplier = 1.0f;

  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

}  // namespace engine
