#include "game/mechanics/Zones.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"
#include "services/media/GameFeedback.h"

void PlayerPartsZone::AddPart(engine::GameObject& part) {
  if (!part.compareTag("Player")) return;
  Player* p = player();
  if (!p || p->isDead || p->currentRope) return;
  std::erase_if(_playerParts, [](const engine::Ref<engine::GameObject>& r) { return !r; });
  for (const auto& r : _playerParts) {
    if (r.get() == &part) return;
  }
  _playerParts.emplace_back(&part);
  if (!_isChecking) {
    _isChecking = true;
    startRoutine(Check());
  }
}

void PlayerPartsZone::RemovePart(engine::GameObject& part) {
  if (!part.compareTag("Player")) return;
  auto it = std::find_if(_playerParts.begin(), _playerParts.end(),
                         [&](const engine::Ref<engine::GameObject>& r) { return r.get() == &part; });
  if (it == _playerParts.end()) return;
  _playerParts.erase(it);
  std::erase_if(_playerParts, [](const engine::Ref<engine::GameObject>& r) { return !r; });
  if (_playerParts.empty()) {
    // Also cancels a pending report: its delayed call is a routine of this zone.
    stopAllRoutines();
    _isChecking = false;
  }
}

void FinishZone::onCollisionStay(const engine::Collision& collision) {
  if (engine::GameObject* o = collision.gameObject()) AddPart(*o);
}

void FinishZone::onCollisionExit(const engine::Collision& collision) {
  if (engine::GameObject* o = collision.gameObject()) RemovePart(*o);
}

engine::Routine FinishZone::CheckWin() {
  co_await engine::WaitForSeconds(1.0f);
  if (player() && player()->isDead) co_return;
  if (confettiVFX) confettiVFX->play();
  GameFeedback::Play(GameCue::Win, &gameObject());
  InvokeCallback(0.25f, [] {
    if (game()) game()->Win();
  });
}

void LoseZone::onTriggerEnter(engine::Collider& other) { AddPart(other.gameObject()); }

void LoseZone::onTriggerExit(engine::Collider& other) { RemovePart(other.gameObject()); }

engine::Routine LoseZone::CheckLose() {
  co_await engine::WaitForSeconds(1.0f);
  if (player() && player()->isDead) co_return;
  InvokeCallback(0.25f, [] {
    if (game()) game()->Lose();
  });
}
