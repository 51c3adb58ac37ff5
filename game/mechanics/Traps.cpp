/*
 * Turns contacts into the character's death or the pin's fall, and drives the moving saw. A
 * collision with a living character calls Player::Die; a pin entering the end trigger is detached
 * from its track. The saw runs on tweens: awake starts an endless spin and, given a path, a chain
 * of moves where each finished move starts the next.
 */
#include "game/mechanics/Traps.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "game/mechanics/MovablePin.h"
#include "game/mechanics/Player.h"

void Trap::awake() {
  PGBehaviour::awake();
  _collider = engine::Ref<engine::Collider>(gameObject().getComponent<engine::Collider>());
  _renderer = engine::Ref<engine::MeshRenderer>(gameObject().getComponent<engine::MeshRenderer>());
  // Its own copies of the materials now, with the level, rather than when a switch stops it.
  if (_renderer) _renderer->materials();
}

void Trap::onCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  if (!other || !other->compareTag("Player")) return;
  if (!player() || player()->isDead) return;
  player()->Die();
}

void Trap::StopTrap() {
  if (_collider) _collider->setEnabled(false);
  if (_renderer) {
    for (auto& m : _renderer->materials()) m->color = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
  }
}

void TrapTracksEnd::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Pin") || alreadyUsed) return;
  alreadyUsed = true;
  if (MovablePin* pin = other.gameObject().getComponent<MovablePin>()) pin->DetachFromTracks();
}

void SawAnimation::awake() {
  PGBehaviour::awake();
  // The start takes index 0, matching _currentIndexPos, so a single configured point already gives
  // two to move between.
  pathPos.insert(pathPos.begin(), transform().localPosition());
  Rotate();
  if (pathPos.size() >= 2) MoveToNextPos();
}

void SawAnimation::onDestroy() {
  PGBehaviour::onDestroy();
  // The move's completion callback captures this, so the tweens must not outlive the saw.
  if (auto* tweens = world().system<engine::TweenSystem>()) tweens->kill(gameObject());
}

void SawAnimation::Rotate() {
  auto* tweens = world().system<engine::TweenSystem>();
  if (!tweens) return;
  tweens->localRotateBy(transform(), glm::vec3(0, 0, 1), 360.0f, rotateSpeed)
      .setEase(engine::Ease::Linear)
      .setLoops(-1, engine::LoopType::Incremental);
}

void SawAnimation::MoveToNextPos() {
  auto* tweens = world().system<engine::TweenSystem>();
  if (!tweens) return;
  const int n = static_cast<int>(pathPos.size());
  // Turns round at either end: with 3 points the index goes 0, 1, 2, 1, 0, 1. At least two points
  // are required, which awake checks before the first call.
  if (_currentIndexPos + _pathDirection >= n) _pathDirection = -1;
  if (_currentIndexPos + _pathDirection < 0) _pathDirection = 1;
  _currentIndexPos += _pathDirection;
  const glm::vec3 target = pathPos[static_cast<size_t>(_currentIndexPos)];
  // Time follows distance, so legs of unequal length keep one speed: 6 units at moveSpeed 2 take 3
  // seconds.
  const float duration = moveSpeed > 0 ? glm::length(target - transform().localPosition()) / moveSpeed : 0.0f;
  tweens->localMove(transform(), target, duration).setEase(engine::Ease::Linear).onComplete([this] { MoveToNextPos(); });
}

void SawAnimation::StopAnimation() {
  if (auto* tweens = world().system<engine::TweenSystem>()) tweens->kill(gameObject());
}
