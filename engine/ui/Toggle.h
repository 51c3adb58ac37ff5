#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// An on/off switch: a click flips isOn and raises onValueChanged with the new value. Its
/// `graphic` (a check mark) is enabled while on and disabled while off.
class Toggle final : public Selectable, public IPointerClickHandler {
 public:
  bool isOn() const { return isOn_; }
  /// Sets the value; raises onValueChanged when it changes.
  void setIsOn(bool on);
  /// Sets the value without raising onValueChanged (restoring a saved setting).
  void setIsOnWithoutNotify(bool on);
  Event<bool>& onValueChanged() { return onValueChanged_; }

  Graphic* graphic() const { return graphic_.get(); }
  void setGraphic(Graphic* g);

  void OnPointerClick(const PointerEventData& eventData) override;

 protected:
  void onEnable() override;

 private:
  friend struct UiFieldAccess;

  void showGraphic();

  Ref<Graphic> graphic_;
  Event<bool> onValueChanged_;
  bool isOn_ = true;
};

}  // namespace engine
