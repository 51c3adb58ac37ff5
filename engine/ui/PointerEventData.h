#pragma once

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

/// One finger as the interface sees it, handed to every pointer handler.
struct PointerEventData {
  /// The input finger (0: the mouse or the first touch).
  int pointerId = 0;
  /// Screen pixels, origin top-left, y down.
  glm::vec2 position{0.0f};
  /// Where the current or last press went down.
  glm::vec2 pressPosition{0.0f};
  /// The object under the finger whose graphic was hit (empty: none).
  Ref<GameObject> pointerCurrentRaycast;
  /// The object that took the press; it receives the release.
  Ref<GameObject> pointerPress;
  /// The object that will be clicked if the finger is released over it.
  Ref<GameObject> pointerClick;
  /// The object the finger is over for enter/exit purposes.
  Ref<GameObject> pointerEnter;
};

}  // namespace engine
