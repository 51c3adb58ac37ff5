/*
 * Shows a looping finger hint on tutorial levels and a marker that follows the pointer. The map's
 * component listens to the game state and hands its values to the finger on the game screen, which
 * stores them in a slot and runs five steps, each started when the previous tween completes. One
 * round takes 1.5 seconds plus moveSpeed, so 2.5 with the default of 1. StopTutorial breaks the
 * chain by killing the tweens. The marker works apart from this and reads the input each frame.
 */
#include "game/ui/Tutorial.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"

void MapTutorial::start() {
  if (game()) game()->onStateChange().addListener(this, &MapTutorial::StartTutorial);
}

void MapTutorial::onDestroy() {
  PGBehaviour::onDestroy();
  // The map is replaced on every return Home while the controller lives on, so a listener left
  // behind would be called on a destroyed object.
  if (game()) game()->onStateChange().removeListener(this, &MapTutorial::StartTutorial);
}

void MapTutorial::StartTutorial(Game::States state) {
  TutoFingerPin* finger = game() && game()->menuGame ? game()->menuGame->tutoFingerPin.get() : nullptr;
  if (!finger) return;
  if (state == Game::States::Playing) {
    finger->StartTutorial(startPos, endPos, moveSpeed, isButtonTutorial);
  } else {
    finger->StopTutorial();
  }
}

void TutoFingerPin::awake() {
  PGBehaviour::awake();
  _iFinger = engine::Ref<engine::Image>(gameObject().getComponent<engine::Image>());
  if (auto* tweens = world().system<engine::TweenSystem>(); tweens && _iFinger) {
    engine::tweenAlpha(*tweens, *_iFinger, 0.0f, 0.0f);
  }
  gameObject().setActive(false);
}

engine::RectTransform* TutoFingerPin::rect() const { return gameObject().getComponent<engine::RectTransform>(); }

namespace {
PressableButton* cutButton() {
  Game* g = PGBehaviour::game();
  return g && g->menuGame ? g->menuGame->cutButton.get() : nullptr;
}
}  // namespace

// Each step starts the next when its tween completes; killing the finger's tweens ends the loop.
void TutoFingerPin::StartTutorial(glm::vec2 startPos, glm::vec2 endPos, float moveSpeed, bool isButtonTuto) {
  const int slot = _nextLoop;
  // With four slots, five starts use 0, 1, 2, 3 and 0 again; a loop still running in slot 0 then
  // reads the new values in its later steps.
  _nextLoop = (_nextLoop + 1) % kLoops;
  _loops[slot] = Loop{startPos, endPos, moveSpeed, isButtonTuto};
  Step1(slot);
}

void TutoFingerPin::Step1(int slot) {
  auto* tweens = world().system<engine::TweenSystem>();
  engine::RectTransform* r = rect();
  if (!tweens || !r || !_iFinger) return;
  gameObject().setActive(true);
  // On a repeat, Step5 has just faded the finger out, so its jump back to the start is not seen.
  r->setAnchoredPosition(_loops[slot].startPos);
  engine::tweenAlpha(*tweens, *_iFinger, 1.0f, 0.5f).setEase(engine::Ease::Linear).onComplete([this, slot] {
    Step2(slot);
  });
}

void TutoFingerPin::Step2(int slot) {
  auto* tweens = world().system<engine::TweenSystem>();
  engine::RectTransform* r = rect();
  if (!tweens || !r) return;
  engine::tweenZRotation(*tweens, *r, 30.0f, 0.25f).setEase(engine::Ease::Linear).onComplete([this, slot] {
    Step3(slot);
  });
}

void TutoFingerPin::Step3(int slot) {
  auto* tweens = world().system<engine::TweenSystem>();
  engine::RectTransform* r = rect();
  if (!tweens || !r) return;
  const Loop& l = _loops[slot];
  if (PressableButton* b = cutButton()) b->PressButtonAnimation(l.isButtonTuto);
  // moveSpeed is passed as the tween's duration, so a larger value makes the slide slower.
  engine::tweenAnchoredPosition(*tweens, *r, l.endPos, l.moveSpeed)
      .setEase(engine::Ease::Linear)
      .onComplete([this, slot] { Step4(slot); });
}

void TutoFingerPin::Step4(int slot) {
  auto* tweens = world().system<engine::TweenSystem>();
  engine::RectTransform* r = rect();
  if (!tweens || !r) return;
  if (PressableButton* b = cutButton()) b->PressButtonAnimation(false);
  engine::tweenZRotation(*tweens, *r, 0.0f, 0.25f).setEase(engine::Ease::Linear).onComplete([this, slot] {
    Step5(slot);
  });
}

void TutoFingerPin::Step5(int slot) {
  auto* tweens = world().system<engine::TweenSystem>();
  if (!tweens || !_iFinger) return;
  // Round again with the same values.
  engine::tweenAlpha(*tweens, *_iFinger, 0.0f, 0.5f).setEase(engine::Ease::Linear).onComplete([this, slot] {
    Step1(slot);
  });
}

void TutoFingerPin::StopTutorial() {
  auto* tweens = world().system<engine::TweenSystem>();
  engine::RectTransform* r = rect();
  if (tweens) {
    // Steps 1 and 5 animate the image and steps 2 to 4 the rectangle, so both need killing. The
    // resets come after, or the kills would remove them as well.
    if (_iFinger) tweens->kill(*_iFinger);
    if (r) tweens->kill(*r);
    if (_iFinger) engine::tweenAlpha(*tweens, *_iFinger, 0.0f, 0.0f);
    if (r) engine::tweenZRotation(*tweens, *r, 0.0f, 0.0f);
  }
  gameObject().setActive(false);
}

namespace Pellago {

void TrackMouse::start() {
  if (myCanvas) return;
  Game* g = game();
  engine::GameObject* screen = g && g->menuGame ? &g->menuGame->gameObject() : nullptr;
  engine::GameObject* holder = screen ? screen->parent() : nullptr;
  if (!holder) return;
  myCanvas = engine::Ref<engine::Canvas>(holder->getComponent<engine::Canvas>());
  // Joins the game screen's parent, not the screen itself, so hiding that screen does not hide the
  // marker.
  gameObject().setParent(holder, true);
}

void TrackMouse::update() {
  auto* input = world().system<engine::InputSystem>();
  engine::RectTransform* r = gameObject().getComponent<engine::RectTransform>();
  if (!input || !r || !myCanvas) return;
  const engine::Finger& f = input->primary();
  r->setScreenPosition(f.position);
  auto* tweens = world().system<engine::TweenSystem>();
  if (!tweens) return;
  if (f.wentDown) {
    tweens->localScale(transform(), glm::vec3(1.75f), 0.25f);
    engine::tweenZRotation(*tweens, *r, 30.0f, 0.25f);
  }
  if (f.wentUp) {
    // Scale 2 is reached only by a release; until the first touch the marker keeps the scale it
    // was given.
    tweens->localScale(transform(), glm::vec3(2.0f), 0.25f);
    engine::tweenZRotation(*tweens, *r, 0.0f, 0.25f);
  }
}

}  // namespace Pellago
