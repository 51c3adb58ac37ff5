#pragma once

#include "engine/ui/Affine2.h"
#include "engine/ui/UiRect.h"

namespace engine {

/// Where a rect transform sits on the screen at one moment.
struct RectLayout {
  /// The rectangle in the object's own layout space: canvas units, y up, origin at its pivot.
  UiRect rect;
  /// Layout space to screen pixels (origin top-left, y down).
  Affine2 toScreen;
  /// Screen pixels per canvas unit of the root canvas (before any object's own scale).
  float canvasScale = 1.0f;
};

}  // namespace engine
