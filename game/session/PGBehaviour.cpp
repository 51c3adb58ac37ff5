/*
 * Gives the game's behaviours shared access to the single objects, plus defaults for waking,
 * quitting and being destroyed. A subclass that overrides awake or onDestroy has to call the
 * version here, or the hub reference may stay empty and the teardown hook is skipped. The keyboard
 * helper opens a session and leaves a routine to wait for its end.
 */
#include "game/session/PGBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "services/hub/PGManager.h"

engine::Ref<Game> PGBehaviour::GAME;
engine::Ref<DataManager> PGBehaviour::DATAMANAGER;
engine::Ref<ResourcesManager> PGBehaviour::RESOURCESMANAGER;
engine::Ref<PGManager> PGBehaviour::PGMANAGER;
engine::Ref<Player> PGBehaviour::PLAYER;
engine::Ref<Cam> PGBehaviour::CAM;

void PGBehaviour::awake() {
  // No duplicate check: the hub's reference is taken from its own static whenever ours is empty,
  // whatever that holds now (it may still be empty if no hub exists yet).
  if (!PGMANAGER) PGMANAGER = PGManager::instance;
}

void PGBehaviour::onApplicationQuit() { isQuitting = true; }

void PGBehaviour::onDestroy() {
  if (isQuitting) return;
  OnDisposeNotQuitting();
}

void PGBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  invokeAfter(delay, std::move(lambda), unscaleTIme);
}

float PGBehaviour::ScreenScaleW() const {
  const engine::Screen* s = world().service<engine::Screen>();
  // A width of 624 gives 0.5; without a Screen service the fallback cancels out to 1. The cast
  // comes before the division, which in integers would drop the fraction.
  return static_cast<float>(s ? s->width : 1248) / 1248.0f;
}

float PGBehaviour::ScreenScaleH() const {
  const engine::Screen* s = world().service<engine::Screen>();
  return static_cast<float>(s ? s->height : 2688) / 2688.0f;
}

void PGBehaviour::OpenKeyboard(std::function<void(std::string)> action, std::string text,
                               engine::KeyboardKind keyboardType, bool autocorrection, bool multiline, bool secure,
                               bool alert, std::string textPlaceholder, int characterLimit) {
  _keyboardAction = std::move(action);
  engine::Keyboard* keyboard = world().service<engine::Keyboard>();
  // With no keyboard service the session stays null, no routine starts and the action is not
  // called.
  _keyboard = keyboard ? keyboard->open(std::move(text), keyboardType, autocorrection, multiline, secure, alert,
                                        std::move(textPlaceholder), characterLimit)
                       : nullptr;
  if (_keyboard) startRoutine(WaitKeyboardDone(_keyboard, _keyboardAction));
}

engine::Routine PGBehaviour::WaitKeyboardDone(std::shared_ptr<engine::KeyboardSession> keyboard,
                                             std::function<void(std::string)> action) {
  while (keyboard->active()) co_await engine::NextFrame{};
  // A session that ends in another status also leaves the loop, but its text is dropped.
  if (keyboard->status() == engine::KeyboardStatus::Done && action) action(keyboard->text());
}
