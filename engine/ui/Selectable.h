#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

/// The shared part of buttons and toggles: an interactable flag and colour tints applied to a
/// target graphic as the pointer presses, hovers and leaves. The tint switches at once.
///
/// A selectable that is not interactable still catches the pointer (its graphic is a raycast
/// target, so nothing under it is hit) but does not react: it shows the disabled tint.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  /// Interactable, enabled and on an active object.
  bool isInteractable() const { return interactable_ && isActiveAndEnabled(); }

  const ColorBlock& colors() const { return colors_; }
  void setColors(const ColorBlock& colors);

  /// The graphic that is tinted; when none is set, the Image on the same object (else its first
  /// graphic), taken when the component wakes.
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void setTargetGraphic(Graphic* graphic);

  State state() const;

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;
  void OnPointerEnter(const PointerEventData& eventData) override;
  void OnPointerExit(const PointerEventData& eventData) override;

 protected:
  Selectable() = default;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend struct UiFieldAccess;

  /// Writes the tint of the current state into the target graphic.
  void applyTint();

  Ref<Graphic> targetGraphic_;
  ColorBlock colors_;
  bool interactable_ = true;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
};

}  // namespace engine
