#pragma once

#include "engine/ui/RectTransform.h"

/// Edge placement of a layout rectangle by its distances from its anchors, in canvas units.
/// Each call moves one edge and leaves the opposite edge where it was.
struct PgRectTransformExtensions {
  /// The left edge `value` to the right of the lower-left anchor (x of offsetMin).
  static void SetLeft(engine::RectTransform& that, float value);
  /// The bottom edge `value` above the lower-left anchor (y of offsetMin).
  static void SetBottom(engine::RectTransform& that, float value);
  /// The right edge `value` to the left of the upper-right anchor (x of offsetMax is −value).
  static void SetRight(engine::RectTransform& that, float value);
  /// The top edge `value` below the upper-right anchor (y of offsetMax is −value).
  static void SetTop(engine::RectTransform& that, float value);
};
