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

/// Pointer positions from window coordinates (what mouse events carry) or touch shares into
/// canvas pixels. A high-density display has more drawable pixels than window coordinates.
struct PointerMap {
  glm::vec2 drawable{1.0f, 1.0f};      ///< drawable size in pixels
  glm::vec2 pixelsPerPoint{1.0f, 1.0f};  ///< drawable pixels per window coordinate, on each axis
  CanvasRect canvas;

  /// A point of the window, in its coordinates.
  glm::vec2 fromWindow(glm::vec2 windowPoint) const { return canvas.toCanvas(windowPoint * pixelsPerPoint); }
  /// A touch, in shares (0..1) of the window across and down.
  glm::vec2 fromTouch(glm::vec2 share) const { return canvas.toCanvas(share * drawable); }
};

/// The map for a window of `windowSize` coordinates whose drawable area is `drawableSize`
/// pixels, onto `canvas` (in the drawable area). A size of zero or less (a minimised window)
/// maps one to one.
PointerMap pointerMap(glm::ivec2 windowSize, glm::ivec2 drawableSize, const CanvasRect& canvas);

/// The canvas of aspect `aspect` (width, height) inside a drawable area of `drawable` pixels;
/// at least 1x1, and the whole area when that already has the aspect (within a pixel).
CanvasRect letterbox(glm::ivec2 drawable, glm::ivec2 aspect = {kPortraitAspectWidth, kPortraitAspectHeight});

}  // namespace engine
