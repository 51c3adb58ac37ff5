#include "game/mechanics/Zones.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"
#include "services/media/GameFeedback.h"

bool PlayerPartsZone::HasPlayerParts() const {
  for (const auto& r : _playerParts) {
    if (r) return true;
  }
  return false;
}

namespace {
/// Body parts of a character and bones of its ragdoll, with room to spare.
constexpr size_t kPartsRoom = 32;
}  // namespace

void PlayerPartsZone::awake() {
  PGBehaviour::awake();
  _playerParts.reserve(kPartsRoom);
}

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

namespace {
// Every level's area gathers its zones in its first frame, through a buffer the areas share,
// given its room while the level loads: more than any level has.
constexpr size_t kZoneRoom = 16;
std::vector<FinishZone*>& foundZones() {
  static thread_local std::vector<FinishZone*> found;
  return found;
}
}  // namespace

void PlayArea::awake() {
  PGBehaviour::awake();
  _restPose.reserve(kPartsRoom);
  _finishZones.reserve(kZoneRoom);
  if (foundZones().capacity() < kZoneRoom) foundZones().reserve(kZoneRoom);
}

void PlayArea::start() {
  std::vector<FinishZone*>& found = foundZones();
  found.clear();
  gameObject().collectInChildren(found, false);
  for (FinishZone* f : found) _finishZones.emplace_back(f);
}

void PlayArea::fixedUpdate() {
  Player* p = player();
  EntityRagdoll* ragdoll = p ? p->Ragdoll() : nullptr;
  engine::Rigidbody* spine = ragdoll ? ragdoll->spineRigidbody.get() : nullptr;
  if (!game() || game()->state() != Game::States::Playing || !spine || p->isDead) {
    _restingFor = _outsideFor = 0.0f;
    _restPose.clear();
    return;
  }
  const float dt = world().time().fixedDeltaTime;
  const glm::vec3 at = spine->transform().position();
  const bool inside = at.x >= areaMin.x && at.x <= areaMax.x && at.y >= areaMin.y && at.y <= areaMax.y;
  _outsideFor = inside ? 0.0f : _outsideFor + dt;
  // Resting counts only once the rope is cut; on a finish zone the zone decides.
  bool onFinish = false;
  for (const auto& f : _finishZones) onFinish = onFinish || (f && f->HasPlayerParts());
  const auto& bones = ragdoll->Bones();
  // While the rope holds or a finish zone decides, the pose is taken again whatever it did.
  bool moved = _restPose.size() != bones.size() || p->currentRope || onFinish;
  for (size_t i = 0; i < bones.size() && !moved; ++i) {
    moved = bones[i] && glm::distance(bones[i]->transform().position(), _restPose[i]) > restDistance;
  }
  if (moved || p->currentRope || onFinish) {
    _restPose.clear();
    for (const auto& b : bones) _restPose.push_back(b ? b->transform().position() : glm::vec3(0.0f));
    _restingFor = 0.0f;
  } else {
    _restingFor += dt;
  }
  if (_outsideFor + 1e-6f >= outsideSeconds || _restingFor + 1e-6f >= restSeconds) game()->Lose();
}
