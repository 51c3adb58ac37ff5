/*
 * Turns pointer events and the interactable flag into one tint on the target graphic. Setters and
 * pointer handlers change a field and then call applyTint(), which asks state() which colour
 * applies. The pointer flags are kept apart from the interactable flag, so a hover that began
 * while the control was not interactable shows as soon as it is again.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace engine {

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  applyTint();
}

void Selectable::setColors(const ColorBlock& colors) {
  colors_ = colors;
  applyTint();
}

void Selectable::setTargetGraphic(Graphic* graphic) {
  // The graphic being let go goes back to white, or it would keep its last tint for good.
  if (Graphic* old = targetGraphic_.get(); old && old != graphic) old->setTintColor(glm::vec4(1.0f));
  targetGraphic_ = Ref<Graphic>(graphic);
  applyTint();
}

// The order of the tests is the priority: a press outranks a hover, so a pointer that slides off
// while held still shows Pressed until it is released.
Selectable::State Selectable::state() const {
  if (!interactable_) return State::Disabled;
  if (pointerDown_) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::awake() {
  if (targetGraphic_) return;
  Graphic* g = gameObject().getComponent<Image>();
  targetGraphic_ = Ref<Graphic>(g ? g : gameObject().getComponent<Graphic>());
}

void Selectable::onEnable() { applyTint(); }

void Selectable::onDisable() {
  // A press or hover does not survive being switched off; nor does the tint.
  pointerDown_ = false;
  pointerInside_ = false;
  if (Graphic* g = targetGraphic_.get()) g->setTintColor(glm::vec4(1.0f));
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!isInteractable()) return;
  pointerDown_ = true;
  applyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  pointerDown_ = false;
  applyTint();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  pointerInside_ = true;
  applyTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
  pointerInside_ = false;
  applyTint();
}

void Selectable::applyTint() {
  Graphic* g = targetGraphic_.get();
  // Changes made while inactive are only stored; onEnable() shows them later.
  if (!g || !isActiveAndEnabled()) return;
  glm::vec4 tint = colors_.normalColor;
  switch (state()) {
    case State::Normal: break;
    case State::Highlighted: tint = colors_.highlightedColor; break;
    case State::Pressed: tint = colors_.pressedColor; break;
    case State::Disabled: tint = colors_.disabledColor; break;
  }
  // The multiplier scales alpha along with red, green and blue.
  g->setTintColor(tint * colors_.colorMultiplier);
}

}  // namespace engine
