/*
 * Runs the pin the player drags and the areas that offer the cut button while the pin is inside
 * them. Both follow the game's state changes: the pin can be selected only during Playing, while
 * an area's collider is switched on by Playing and stays on. DetachFromTracks ends the pin's part
 * by letting it fall and cutting the player's rope.
 */
#include "game/mechanics/MovablePin.h"

#include "engine/core/GameObject.h"
#include "engine/input/FingerSelectable.h"
#include "engine/input/PathDrag.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/rope/RopeSolver.h"
#include "game/levels/Map.h"
#include "game/mechanics/Player.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"
#include "game/ui/Tutorial.h"

void MovablePin::awake() {
  PGBehaviour::awake();
  pinSelectable = engine::Ref<engine::FingerSelectable>(gameObject().getComponent<engine::FingerSelectable>());
  pinDrag = engine::Ref<engine::PathDrag>(gameObject().getComponent<engine::PathDrag>());
  _rigidbody = engine::Ref<engine::Rigidbody>(gameObject().getComponent<engine::Rigidbody>());
  // Looked up here because start moves the solver out from under the pin, where a search of the
  // children would no longer find it; the reference outlives the move.
  _ropeSolver = engine::Ref<engine::RopeSolver>(gameObject().getComponentInChildren<engine::RopeSolver>());
  // The rope's end follows the pin at the pace the pin can be dragged: slower, it would trail
  // behind a quick drag; faster, a jump of the pin would yank the body.
  if (_ropeSolver && pinDrag && pinDrag->maxSpeed > 0.0f) {
    engine::RopeSettings settings = _ropeSolver->settings();
    settings.maxAnchorSpeed = pinDrag->maxSpeed;
    _ropeSolver->setSettings(settings);
  }
  // Paired with the removal in onDestroy, so the game doesn't keep calling a destroyed pin.
  if (game()) game()->onStateChange().addListener(this, &MovablePin::ActivateDrag);
  // The template binds the pin's selection event to OnDragSelectedAction.
  if (pinSelectable) pinSelectable->onSelected().addListener(this, &MovablePin::OnDragSelectedAction);
}

void MovablePin::start() {
  // From here on the rope's simulation space no longer follows the pin; the rope stays tied to
  // the pin only through its attachment.
  Map* map = game() ? game()->map() : nullptr;
  if (_ropeSolver && map) _ropeSolver->gameObject().setParent(&map->gameObject(), true);
}

void MovablePin::onDestroy() {
  PGBehaviour::onDestroy();
  if (game()) game()->onStateChange().removeListener(this, &MovablePin::ActivateDrag);
}

void MovablePin::ActivateDrag(Game::States gameState) {
  // Runs on each state change, so any state but Playing takes the pin out of the player's hands
  // and a return to Playing gives it back.
  if (pinSelectable) pinSelectable->setEnabled(gameState == Game::States::Playing);
}

void MovablePin::DeactivateDrag() {
  if (pinSelectable) pinSelectable->setEnabled(false);
}

void MovablePin::OnDragSelectedAction() {
  Map* map = game() ? game()->map() : nullptr;
  // Only on tutorial maps does grabbing the pin end the finger hint.
  if (map && map->isTutoMap && game()->menuGame && game()->menuGame->tutoFingerPin) {
    game()->menuGame->tutoFingerPin->StopTutorial();
  }
}

void MovablePin::DetachFromTracks() {
  if (spikesVFX) spikesVFX->stop();
  // No longer kinematic, the pin is moved by the physics; the drag is switched off as well so that
  // it doesn't compete for the position.
  if (_rigidbody) _rigidbody->setIsKinematic(false);
  if (pinDrag) pinDrag->setEnabled(false);
  DeactivateDrag();
  if (player()) {
    // The cut comes first, while the player still holds its current rope. Clearing that reference
    // afterwards is also what lets BodyEffects raise dust when the body lands.
    player()->CutRopeAt(0);
    player()->currentRope.reset();
  }
}

void CanCutArea::awake() {
  PGBehaviour::awake();
  _collider = engine::Ref<engine::Collider>(gameObject().getComponent<engine::Collider>());
  // Off until play begins, so a pin that already lies inside the area while the level is being set
  // up doesn't bring up the button.
  if (_collider) _collider->setEnabled(false);
}

void CanCutArea::start() {
  if (game()) game()->onStateChange().addListener(this, &CanCutArea::EnableArea);
}

void CanCutArea::onDestroy() {
  PGBehaviour::onDestroy();
  if (game()) game()->onStateChange().removeListener(this, &CanCutArea::EnableArea);
}

void CanCutArea::EnableArea(Game::States state) {
  // Other states are ignored rather than switching the collider off, so an area once enabled keeps
  // reporting the pin.
  if (state == Game::States::Playing && _collider) _collider->setEnabled(true);
}

void CanCutArea::onTriggerEnter(engine::Collider& other) {
  // Body parts and other colliders pass through unnoticed; only an object tagged "Pin" counts,
  // here and on leaving.
  if (!other.gameObject().compareTag("Pin")) return;
  MenuGame* menu = game() ? game()->menuGame.get() : nullptr;
  if (!menu) return;
  if (menu->cutButton) menu->cutButton->ShowButton(true);
  if (isTuto && menu->tutoFingerPin) menu->tutoFingerPin->StartTutorial({200, -800}, {200, -800}, 0.25f, true);
}

void CanCutArea::onTriggerExit(engine::Collider& other) {
  if (!other.gameObject().compareTag("Pin")) return;
  MenuGame* menu = game() ? game()->menuGame.get() : nullptr;
  // Leaving hides the button again, but a hint started on entry is not stopped here.
  if (menu && menu->cutButton) menu->cutButton->ShowButton(false);
}
