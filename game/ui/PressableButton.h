#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Shadow;
class Text;
}

/// The cut button: behaves like a physical key (shadow off, moved down, pressed tint while held);
/// a click cuts the rope and hides the button. Shown and hidden through its holder object.
class PressableButton : public PGBehaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  void ShowButton(bool isVisible);
  void PressButtonAnimation(bool isPressed);
  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnPointerUp(const engine::PointerEventData& eventData) override;

 protected:
  void awake() override;
  void start() override;
  virtual void OnPressButtonAction() {}
  virtual void OnReleaseButtonAction() {}
  virtual void OnClickButtonAction();

  engine::Ref<engine::Text> _text;

 private:
  glm::vec4 _defaultColor{1.0f};
  glm::vec4 _pressedColor{1.0f};
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Shadow> _shadow;
  engine::Ref<engine::RectTransform> _rectTransform;
  float _initialAnchoredPosY = 0.0f;
  bool _isPressed = false;
};

/// Show/hide and fade helpers for interface objects, and a jump along an arc.
struct ExtensionMethodAnimation {
  static const glm::vec3 NORMAL_SCALE;
  static void SetActiveAnimated(engine::GameObject& that, bool active, glm::vec3 normalScale = glm::vec3(0.0f),
                                std::function<void()> onComplete = nullptr);
  static void SetActiveFadeImage(engine::Image& that, bool active, std::function<void()> onComplete = nullptr);
  static void SetActiveFadeText(engine::Text& that, bool active, std::function<void()> onComplete = nullptr);
  /// A routine for the caller to start: moves `that` along a quadratic arc to a (moving) target.
  static engine::Routine JumpIn(engine::Ref<engine::GameObject> that, engine::Ref<engine::GameObject> target,
                                float jumpTime = 1.0f, float jumpHeight = 6.0f, bool activeEnd = false);
};
