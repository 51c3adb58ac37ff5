/*
 * Holds an on/off value and keeps the enabled flag of its graphic in step with it.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  // Value and graphic change before the event, so a listener that calls isOn() reads the new
  // value.
  setIsOnWithoutNotify(on);
  onValueChanged_.invoke(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showGraphic();
}

void Toggle::setGraphic(Graphic* g) {
  graphic_ = Ref<Graphic>(g);
  showGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!isInteractable()) return;
  setIsOn(!isOn_);
}

void Toggle::onEnable() {
  Selectable::onEnable();
  showGraphic();
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

}  // namespace engine
