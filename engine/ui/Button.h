#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A push button: raises onClick when a finger goes down and up on it while it is interactable.
class Button final : public Selectable, public IPointerClickHandler {
 public:
  Event<>& onClick() { return onClick_; }

  void OnPointerClick(const PointerEventData& eventData) override;

 private:
  Event<> onClick_;
};

}  // namespace engine
