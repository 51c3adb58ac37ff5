#pragma once

#include <vector>

#include "engine/core/System.h"
#include "engine/input/Pointer.h"

namespace engine {

/// The fingers as the frame sees them. Events queued between frames (from SDL or a script) are
/// applied at the start of the next frame, so a whole frame sees one consistent state: a finger
/// that went down and up between two frames is reported down in one frame and up in the next.
class InputSystem final : public System {
 public:
  static constexpr int kMaxFingers = 10;

  InputSystem();
  int order() const override { return 0; }
  void beginFrame(World& world) override;

  /// Queues an event for the next frame.
  void push(const PointerEvent& event);

  const Finger* finger(int id) const;
  /// Finger 0 (the mouse, or the first touch).
  const Finger& primary() const { return fingers_[0]; }
  const std::vector<Finger>& fingers() const { return fingers_; }
  /// Last known position of the primary pointer, also while it is up (hover).
  glm::vec2 pointerPosition() const { return fingers_[0].position; }

 private:
  std::vector<Finger> fingers_;
  std::vector<PointerEvent> queue_;
  std::vector<PointerEvent> deferred_;
};

}  // namespace engine
