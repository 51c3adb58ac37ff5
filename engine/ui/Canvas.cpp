/*
 * Works out how many pixels a canvas unit covers and lays out the whole screen in those units.
 * rootLayout and defaultLayout both take screenSize through scaleFor into screenLayout; the first
 * uses this canvas's settings, the second the defaults.
 */
#include "engine/ui/Canvas.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"

namespace engine {

float Canvas::scaleFor(glm::vec2 screen, glm::vec2 reference, CanvasScaleMode mode, float match) {
  // Sizes below 1 count as 1, which avoids a division by zero and the logarithm of 0.
  const glm::vec2 ratio = glm::max(screen, glm::vec2(1.0f)) / glm::max(reference, glm::vec2(1.0f));
  if (mode == CanvasScaleMode::Expand) return std::min(ratio.x, ratio.y);
  // Blending in log space: halving the width and doubling the height cancel out at 0.5.
  const float m = std::clamp(match, 0.0f, 1.0f);
  return std::exp2(std::log2(ratio.x) * (1.0f - m) + std::log2(ratio.y) * m);
}

float Canvas::scaleFactor(glm::vec2 screen) const {
  return scaleFor(screen, referenceResolution_, scaleMode_, match_);
}

float Canvas::scaleFactor() const { return scaleFactor(screenSize(world())); }

RectLayout Canvas::rootLayout() const {
  const glm::vec2 screen = screenSize(world());
  return screenLayout(screen, scaleFactor(screen));
}

RectLayout Canvas::screenLayout(glm::vec2 screen, float scale) {
  RectLayout l;
  l.canvasScale = scale;
  const glm::vec2 units = screen / scale;
  l.rect = UiRect{-units * 0.5f, units};
  // The negative y scale flips y up to y down. On 100 x 200 pixels at scale 2 the canvas corner
  // (25, 50) lands on pixel (100, 0), the top right.
  l.toScreen.linear = glm::mat2(scale, 0.0f, 0.0f, -scale);
  l.toScreen.offset = screen * 0.5f;
  return l;
}

RectLayout Canvas::defaultLayout(const World& world) {
  const glm::vec2 screen = screenSize(world);
  return screenLayout(screen, scaleFor(screen, kReferenceResolution, CanvasScaleMode::MatchWidthOrHeight, 0.5f));
}

glm::vec2 Canvas::screenSize(const World& world) {
  const Screen* s = world.service<Screen>();
  const Screen fallback;
  const Screen& screen = s ? *s : fallback;
  return glm::vec2(std::max(screen.width, 1), std::max(screen.height, 1));
}

}  // namespace engine
