/*
 * Runs the cut button's press look and click, and supplies scale, fade and jump animations for
 * other objects. Pointer down and up change the look, and down also ends the tutorial finger; the
 * cut itself waits for the click registered in start. The look relies on values captured in awake.
 * The scale and fade helpers need the world's tween system: without one they change nothing and do
 * not call onComplete.
 */
#include "game/ui/PressableButton.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "game/levels/Map.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "game/ui/Tutorial.h"
#include "utils/BezierCurve.h"
#include "services/media/GameFeedback.h"

void PressableButton::awake() {
  PGBehaviour::awake();
  _button = engine::Ref<engine::Button>(gameObject().getComponent<engine::Button>());
  _shadow = engine::Ref<engine::Shadow>(gameObject().getComponent<engine::Shadow>());
  _rectTransform = engine::Ref<engine::RectTransform>(gameObject().getComponent<engine::RectTransform>());
  _text = engine::Ref<engine::Text>(gameObject().getComponentInChildren<engine::Text>());
  engine::Image* image = gameObject().getComponent<engine::Image>();
  if (image) _defaultColor = image->color();
  // Multiplied per channel: a default of (1, 0.5, 0.5, 1) with a pressed tint of (0.8, 0.8, 0.8,
  // 1) gives (0.8, 0.4, 0.4, 1).
  if (_button) _pressedColor = _defaultColor * _button->colors().pressedColor;
  if (_rectTransform) _initialAnchoredPosY = _rectTransform->anchoredPosition().y;
  if (image) image->setColor(_defaultColor);
}

void PressableButton::start() {
  if (_button) _button->onClick().addListener([this] { OnClickButtonAction(); });
}

void PressableButton::OnPointerDown(const engine::PointerEventData&) {
  _isPressed = true;
  PressButtonAnimation(true);
  OnPressButtonAction();
  Map* map = game() ? game()->map() : nullptr;
  // Stopping the finger also ends its loop, whose steps call PressButtonAnimation and would
  // otherwise change the button's look while it is held.
  if (map && map->isTutoMap && game()->menuGame && game()->menuGame->tutoFingerPin) {
    game()->menuGame->tutoFingerPin->StopTutorial();
  }
}

void PressableButton::OnPointerUp(const engine::PointerEventData&) {
  _isPressed = false;
  PressButtonAnimation(false);
  OnReleaseButtonAction();
}

void PressableButton::OnClickButtonAction() {
  GameFeedback::Play(GameCue::Cut);
  if (player()) player()->CutRope(true);
  ShowButton(false);
}

void PressableButton::PressButtonAnimation(bool isPressed) {
  if (_shadow) _shadow->setEnabled(!isPressed);
  if (_rectTransform) {
    glm::vec2 p = _rectTransform->anchoredPosition();
    // Sets one of two fixed positions instead of adding an offset, so repeated calls do not drift.
    // A rest y of 20 becomes -20 when pressed; the button moves down only if its rest y is
    // positive.
    p.y = isPressed ? -_initialAnchoredPosY : _initialAnchoredPosY;
    _rectTransform->setAnchoredPosition(p);
  }
  if (engine::Image* image = gameObject().getComponent<engine::Image>()) {
    image->setColor(isPressed ? _pressedColor : _defaultColor);
  }
}

void PressableButton::ShowButton(bool isVisible) {
  if (engine::GameObject* holder = gameObject().parent()) holder->setActive(isVisible);
}

const glm::vec3 ExtensionMethodAnimation::NORMAL_SCALE{1.0f, 1.0f, 1.0f};

void ExtensionMethodAnimation::SetActiveAnimated(engine::GameObject& that, bool active, glm::vec3 normalScale,
                                                 std::function<void()> onComplete) {
  auto* tweens = that.world().system<engine::TweenSystem>();
  if (!tweens) return;
  tweens->kill(that);
  engine::Tween* t = nullptr;
  if (active) {
    that.setActive(true);
    // The default argument is the zero vector and stands for full size; (0.5, 0.5, 0.5) has a dot
    // product of 0.75 and is kept.
    if (glm::dot(normalScale, normalScale) < 1e-10f) normalScale = NORMAL_SCALE;
    that.transform().setLocalScale(glm::vec3(0.0f));
    t = &tweens->localScale(that.transform(), normalScale, 0.35f);
  } else {
    // Shrinks to nothing but leaves the object active; a caller that wants it off does that in
    // onComplete.
    t = &tweens->localScale(that.transform(), glm::vec3(0.0f), 0.35f);
  }
  if (onComplete) t->onComplete(std::move(onComplete));
}

namespace {
// Images and texts fade alike: from transparent (when shown) or to transparent (when hidden).
void fadeGraphic(engine::Graphic& that, bool active, std::function<void()> onComplete) {
  auto* tweens = that.world().system<engine::TweenSystem>();
  if (!tweens) return;
  tweens->kill(that);
  if (active) {
    glm::vec4 c = that.color();
    c.a = 0.0f;
    that.setColor(c);
  }
  engine::Tween& t = engine::tweenAlpha(*tweens, that, active ? 1.0f : 0.0f, 0.35f);
  if (onComplete) t.onComplete(std::move(onComplete));
}
}  // namespace

void ExtensionMethodAnimation::SetActiveFadeImage(engine::Image& that, bool active, std::function<void()> onComplete) {
  fadeGraphic(that, active, std::move(onComplete));
}

void ExtensionMethodAnimation::SetActiveFadeText(engine::Text& that, bool active, std::function<void()> onComplete) {
  fadeGraphic(that, active, std::move(onComplete));
}

engine::Routine ExtensionMethodAnimation::JumpIn(engine::Ref<engine::GameObject> that,
                                                 engine::Ref<engine::GameObject> target, float jumpTime,
                                                 float jumpHeight, bool activeEnd) {
  if (!that || !target) co_return;
  const glm::vec3 a = that->transform().position();
  const glm::vec3 e0 = target->transform().position();
  // The control point is fixed from the target's first position: from (0, 1, 0) to (4, 0, 2) with
  // height 6 it is (2, 7, 1). The curve bends towards it without reaching it.
  const glm::vec3 h((a.x + e0.x) * 0.5f, a.y + jumpHeight, (a.z + e0.z) * 0.5f);
  float t = 0.0f;
  // A jumpTime of 0 skips the loop, so the division by it is not reached.
  while (t < jumpTime) {
    // Either object may have been destroyed since the last frame; the jump then ends without
    // applying activeEnd.
    if (!that || !target) co_return;
    const glm::vec3 e = target->transform().position();
    that->transform().setPosition(BezierCurve::QuadraticCurve(a, h, e, t / jumpTime));
    t += that->world().time().deltaTime;
    co_await engine::NextFrame{};
  }
  if (that) that->setActive(activeEnd);
}
