#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// One finger (the mouse is finger 0). Positions are screen pixels, origin at the top left.
struct Finger {
  int id = 0;
  glm::vec2 position{0.0f};
  bool held = false;
  bool wentDown = false;  ///< went down in this frame
  bool wentUp = false;    ///< went up in this frame
};

enum class PointerEventType { Down, Move, Up };

/// A raw pointer event, as the platform (SDL) or a script delivers it.
struct PointerEvent {
  PointerEventType type = PointerEventType::Move;
  int finger = 0;
  glm::vec2 position{0.0f};
};

}  // namespace engine
