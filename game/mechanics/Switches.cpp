/*
 * Connects a button to the things it changes. The first contact with an object tagged Player uses
 * the switch up, then OnActivateAction runs on the items in list order: doors and walls shrink by
 * tween, a trap or saw stops, or the map's track points are edited in place. Items look up the
 * tween system and the map when activated, and skip the steps that need a missing one.
 */
#include "game/mechanics/Switches.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Path.h"
#include "engine/physics/Collision.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/tween/TweenSystem.h"
#include "game/levels/Map.h"
#include "game/mechanics/Traps.h"
#include "game/session/Game.h"
#include "services/media/GameFeedback.h"

void SwitchElement::awake() {
  PGBehaviour::awake();
  _activateVFX = engine::Ref<engine::ParticleSystem>(gameObject().getComponentInChildren<engine::ParticleSystem>());
}

void SwitchElement::onCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  if (!other || !other->compareTag("Player") || _alreadyActivated) return;
  // Set before the items run, so other body parts touching the button afterwards do nothing.
  _alreadyActivated = true;
  GameFeedback::Play(GameCue::Switch, &gameObject());
  auto* tweens = world().system<engine::TweenSystem>();
  if (switchVisual && tweens) {
    tweens->localScaleAxis(switchVisual->transform(), engine::Axis::Y, 0.3f, 0.25f).setEase(engine::Ease::OutBack);
  }
  for (auto& item : interactWithItems) {
    if (_activateVFX) _activateVFX->play();
    if (item) item->OnActivateAction();
  }
}

void DoorSwitchItem::OnActivateAction() {
  SwitchInteractionBase::OnActivateAction();
  GameFeedback::Play(GameCue::Door, &gameObject());
  auto* tweens = world().system<engine::TweenSystem>();
  if (!tweens) return;
  if (leftDoor) tweens->localScaleAxis(leftDoor->transform(), engine::Axis::X, 0.15f, 0.5f).setEase(engine::Ease::InOutSine);
  if (rightDoor) tweens->localScaleAxis(rightDoor->transform(), engine::Axis::X, 0.15f, 0.5f).setEase(engine::Ease::InOutSine);
}

void StopTrapsSwitchItem::awake() {
  SwitchInteractionBase::awake();
  _trap = engine::Ref<Trap>(gameObject().getComponent<Trap>());
  _saw = engine::Ref<SawAnimation>(gameObject().getComponent<SawAnimation>());
}

void StopTrapsSwitchItem::OnActivateAction() {
  if (_trap) _trap->StopTrap();
  // The saw's spin and travel are both tweens on its object, so one kill covers both.
  if (_saw) {
    if (auto* tweens = world().system<engine::TweenSystem>()) tweens->kill(_saw->gameObject());
  }
}

// fromIndex is a reference: -1 is resolved to a real index, which the caller keeps. With 4 points,
// -1 becomes 3, and two new points overwrite index 3 and append one, giving 5. On an empty track
// -1 stays -1, is raised to 0, and the new points are all appended. An index past the end also
// appends, leaving no gap.
void TrackLockSwitchItem::ApplyPoints(std::vector<glm::vec3>& points, int& fromIndex,
                                      const std::vector<glm::vec3>& newPts) {
  if (fromIndex == -1) fromIndex = static_cast<int>(points.size()) - 1;
  if (fromIndex == -2) {
    points.insert(points.end(), newPts.begin(), newPts.end());
    return;
  }
  if (fromIndex < 0) fromIndex = 0;  // below -2 is not a valid setting; an empty track starts at 0
  for (size_t i = 0; i < newPts.size(); ++i) {
    const size_t at = static_cast<size_t>(fromIndex) + i;
    if (at < points.size()) {
      points[at] = newPts[i];
    } else {
      points.push_back(newPts[i]);
    }
  }
}

void TrackLockSwitchItem::OnActivateAction() {
  auto* tweens = world().system<engine::TweenSystem>();
  if (wall && tweens) tweens->localScaleAxis(wall->transform(), engine::Axis::X, 0.1f, 0.5f).setEase(engine::Ease::InOutSine);
  Map* map = game() ? game()->map() : nullptr;
  // The wall opens even when there is no track to edit.
  if (!map || !map->trackPath) return;
  ApplyPoints(map->trackPath->points, fromIndex, newPoints);
}
