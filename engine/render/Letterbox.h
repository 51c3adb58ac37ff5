#pragma once

#include <glm/vec2.hpp>

#include "engine/render/WindowSize.h"

namespace engine {

/// Where the game's canvas sits in a window's drawable area: the largest rectangle of the
/// canvas's aspect, centred, with bars on the two sides (or above and below) that show nothing.
/// Pixels, origin at the drawable area's top-left corner, y down.
struct CanvasRect {
  glm::ivec2 offset{0, 0};
  glm::ivec2 size{1, 1};

  /// A point of the drawable area in canvas pixels. Points in a bar land outside [0, size).
  glm::vec2 toCanvas(glm::vec2 drawablePoint) const { return drawablePoint - glm::vec2(offset); }
  bool contains(glm::vec2 drawablePoint) const {
    const glm::vec2 p = toCanvas(drawablePoint);
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(size.x) && p.y < static_cast<float>(size.y);
  }
  friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

/// The canvas of aspect `aspect` (width, height) inside a drawable area of `drawable` pixels;
/// at least 1x1, and the whole area when that already has the aspect (within a pixel).
CanvasRect letterbox(glm::ivec2 drawable, glm::ivec2 aspect = {kPortraitAspectWidth, kPortraitAspectHeight});

}  // namespace engine
