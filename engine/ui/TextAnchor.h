#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// Where content sits inside a rectangle: a text in its box, the cells of a grid in theirs.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// The anchor as a fraction of the rectangle: x from its left edge, y from its bottom edge
/// (layout space points up).
constexpr glm::vec2 anchorFraction(TextAnchor anchor) {
  const int i = static_cast<int>(anchor);
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

}  // namespace engine
