#include "engine/input/InputSystem.h"

namespace engine {

InputSystem::InputSystem() {
  fingers_.resize(kMaxFingers);
  for (int i = 0; i < kMaxFingers; ++i) fingers_[static_cast<size_t>(i)].id = i;
  queue_.reserve(64);
  deferred_.reserve(64);
}

void InputSystem::push(const PointerEvent& event) {
  if (event.finger < 0 || event.finger >= kMaxFingers) return;
  queue_.push_back(event);
}

void InputSystem::beginFrame(World&) {
  for (Finger& f : fingers_) {
    f.wentDown = false;
    f.wentUp = false;
  }
  // A finger whose next event belongs to a later frame (a release right after its press, or a
  // second press) keeps that event and every later one of its own for the next frame.
  bool blocked[kMaxFingers] = {};
  deferred_.clear();
  for (const PointerEvent& e : queue_) {
    Finger& f = fingers_[static_cast<size_t>(e.finger)];
    if (blocked[e.finger]) {
      deferred_.push_back(e);
      continue;
    }
    switch (e.type) {
      case PointerEventType::Down:
        if (f.wentDown || f.wentUp) {
          blocked[e.finger] = true;
          deferred_.push_back(e);
          continue;
        }
        f.position = e.position;
        if (!f.held) f.wentDown = true;
        f.held = true;
        break;
      case PointerEventType::Move:
        f.position = e.position;
        break;
      case PointerEventType::Up:
        if (f.wentDown) {
          blocked[e.finger] = true;
          deferred_.push_back(e);
          continue;
        }
        f.position = e.position;
        if (f.held) f.wentUp = true;
        f.held = false;
        break;
    }
  }
  queue_.swap(deferred_);
}

const Finger* InputSystem::finger(int id) const {
  if (id < 0 || id >= kMaxFingers) return nullptr;
  return &fingers_[static_cast<size_t>(id)];
}

}  // namespace engine
