/*
 * Fits a canvas of fixed aspect into a drawable area and builds the map that takes pointer
 * positions into that canvas. pointerMap() uses the rectangle as given, so it has to be computed
 * from the same drawable size.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace engine {

CanvasRect letterbox(glm::ivec2 drawable, glm::ivec2 aspect) {
  drawable = glm::max(drawable, glm::ivec2(1));
  if (aspect.x <= 0 || aspect.y <= 0) return {{0, 0}, drawable};
  const double target = static_cast<double>(aspect.x) / aspect.y;
  CanvasRect r;
  r.size = drawable;
  // Whichever side is too long for the aspect is cut down; the rounding error stays below a pixel.
  if (static_cast<double>(drawable.x) > drawable.y * target) {
    // 1000x1000 at 9:16: 562.5 rounds to 563 wide, and the halved remainder below puts it at x =
    // 218, leaving 219 on the right.
    r.size.x = std::clamp(static_cast<int>(std::lround(drawable.y * target)), 1, drawable.x);
  } else {
    r.size.y = std::clamp(static_cast<int>(std::lround(drawable.x / target)), 1, drawable.y);
  }
  r.offset = (drawable - r.size) / 2;
  return r;
}

PointerMap pointerMap(glm::ivec2 windowSize, glm::ivec2 drawableSize, const CanvasRect& canvas) {
  PointerMap m;
  m.canvas = canvas;
  if (drawableSize.x > 0 && drawableSize.y > 0) m.drawable = glm::vec2(drawableSize);
  if (windowSize.x > 0 && windowSize.y > 0 && drawableSize.x > 0 && drawableSize.y > 0) {
    m.pixelsPerPoint = glm::vec2(drawableSize) / glm::vec2(windowSize);
  }
  return m;
}

}  // namespace engine
