/*
 * Passes a click on to onClick_ while the button is interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) {
  if (!isInteractable()) return;
  onClick_.invoke();
}

}  // namespace engine
