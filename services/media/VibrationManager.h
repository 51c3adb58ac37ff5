#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SpareNodes.h"
#include "engine/sdk/haptics/HapticPatterns.h"
#include "services/hub/BaseManager.h"

namespace engine {
class Haptics;
}

/// Plays the haptics library's preset patterns on request, gated by the configuration's
/// vibration switch and the player's stored toggle, with a guard per kind and key that drops a
/// repeat within `delta` seconds of game clock. The patterns go to the world's Haptics service
/// when one is provided (tests), else to a Haptics of its own on the game-controller rumble.
class VibrationManager : public BaseManager {
 public:
  VibrationManager();
  ~VibrationManager() override;

  void LightImpact(float delta = 0.03f, const std::string& key = "");
  void MediumImpact(float delta = 0.03f, const std::string& key = "");
  void HeavyImpact(float delta = 0.03f, const std::string& key = "");
  void RigidImpact(float delta = 0.03f, const std::string& key = "");
  void SoftImpact(float delta = 0.03f, const std::string& key = "");
  void Selection(float delta = 0.03f, const std::string& key = "");
  void Success(float delta = 0.03f, const std::string& key = "");
  void Warning(float delta = 0.03f, const std::string& key = "");
  void Failure(float delta = 0.03f, const std::string& key = "");
  /// Heavy above 0.66, medium above 0.33, light otherwise.
  void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "");

  /// Made while a level loads: the haptics object (the device is still looked for only at the
  /// first vibration) and room for the guard entries a level may add.
  void Prepare();

  /// Guard entries so far (key -> game-clock second before which it may not vibrate again).
  const std::map<std::string, double>& guards() const { return _vibrations; }

 protected:
  void awake() override;
  void update() override;

 private:
  void _VibrationCheck(engine::HapticKind type, float delta, const std::string& key);
  void _Vibration(engine::HapticKind type, float delta, const std::string& key);
  engine::Haptics* haptics();

  std::map<std::string, double> _vibrations;
  engine::SpareNodes<std::map<std::string, double>> _spareGuards;
  std::unique_ptr<engine::Haptics> _ownHaptics;
  engine::Haptics* _haptics = nullptr;
  std::string _guardKey;
};
