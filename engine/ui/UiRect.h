#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// An axis-aligned rectangle: `min` is its corner with the smallest coordinates. In layout space
/// (y up) that is the bottom-left corner; in screen space (pixels, y down) the top-left one.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  /// Edges count as inside, so neighbouring rectangles leave no gap between them.
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }

  friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace engine
