/*
 * Turns each request to vibrate into a haptic kind, a guard time and a key, and sends it through
 * one check to one play step. The check reads both switches and then the guard map; the play step
 * writes the new guard time and starts the pattern, which update() then drives frame by frame.
 * Guards are timed on the game clock, patterns on the real-time clock.
 */
#include "services/media/VibrationManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/sdk/haptics/Haptics.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"

VibrationManager::VibrationManager() = default;
VibrationManager::~VibrationManager() = default;

void VibrationManager::awake() {
  BaseManager::awake();
  _haptics = world().service<engine::Haptics>();
}

// Either borrows the world's service found in awake() or points at the object held by _ownHaptics.
// Once the pointer is set it is returned at once, so the fallback is made at most once.
engine::Haptics* VibrationManager::haptics() {
  if (_haptics) return _haptics;
  // The device is looked for only once something asks to vibrate.
  _ownHaptics = std::make_unique<engine::Haptics>();
  _haptics = _ownHaptics.get();
  return _haptics;
}

namespace {
// Guard keys ("<kind>-<key>") a level may use for the first time, and their room.
constexpr size_t kNewGuardsPerLevel = 4;
constexpr size_t kGuardKeyRoom = 48;
}  // namespace

void VibrationManager::Prepare() {
  haptics();
  _spareGuards.fill(kNewGuardsPerLevel, kGuardKeyRoom);
}

void VibrationManager::update() {
  if (_haptics) _haptics->update(world().time().realtimeSinceStartup);
}

void VibrationManager::LightImpact(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::LightImpact, delta, key);
}
void VibrationManager::MediumImpact(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::MediumImpact, delta, key);
}
void VibrationManager::HeavyImpact(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::HeavyImpact, delta, key);
}
void VibrationManager::RigidImpact(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::RigidImpact, delta, key);
}
void VibrationManager::SoftImpact(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::SoftImpact, delta, key);
}
void VibrationManager::Selection(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::Selection, delta, key);
}
void VibrationManager::Success(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::Success, delta, key);
}
void VibrationManager::Warning(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::Warning, delta, key);
}
void VibrationManager::Failure(float delta, const std::string& key) {
  _VibrationCheck(engine::HapticKind::Failure, delta, key);
}

// Both bounds are strict: 0.66 itself gives a medium impact and 0.33 a light one, as does anything
// at or below zero.
void VibrationManager::SmartImpact(float impact, float delta, const std::string& key) {
  if (impact > 0.66f) {
    HeavyImpact(delta, key);
  } else if (impact > 0.33f) {
    MediumImpact(delta, key);
  } else {
    LightImpact(delta, key);
  }
}

void VibrationManager::_VibrationCheck(engine::HapticKind type, float delta, const std::string& key) {
  if (!pgConfig().Vibration) return;
  PGManager* hub = pgManager();
  const PGDataManager* data = hub ? hub->dataManager() : nullptr;
  if (!data || !data->GetVibration()) return;
  // The key is built in a member string so its buffer is reused between calls. With an empty key
  // the guard is just "<kind>-", shared by all calls of that kind that name no key.
  _guardKey.assign(engine::hapticKindName(type)).append("-").append(key);
  auto it = _vibrations.find(_guardKey);
  // Played at 10.00 with a delta of 0.03, a repeat at 10.02 is dropped and one at 10.05 plays. A
  // dropped request leaves the guard time as it was, so steady requests cannot silence a kind for
  // good.
  if (it != _vibrations.end() && world().time().time < it->second) return;
  _Vibration(type, delta, _guardKey);
}

void VibrationManager::_Vibration(engine::HapticKind type, float delta, const std::string& key) {
  const double now = world().time().time;
  auto it = _vibrations.find(key);
  // A known key only has its time overwritten; the map gains one entry per distinct kind and key.
  if (it == _vibrations.end()) it = _spareGuards.insert(_vibrations, key);
  it->second = now + delta;
  if (pgConfig().VibrationDebugLog) engine::Log::info("[VIBRATION] " + key);
  haptics()->play(type, world().time().realtimeSinceStartup);
}
