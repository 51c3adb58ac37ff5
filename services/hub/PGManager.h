#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"
#include "services/hub/PGConfig.h"

class AdsManager;
class NoInternetManager;
class SettingManager;

/// The single entry point of the service layer: holds the managers (its child objects) and
/// receives the game's starts and ends.
class PGManager : public BaseManager {
 public:
  static engine::Ref<PGManager> instance;
  static constexpr const char* VERSION = "0.1.0";

  bool HasGameStarted() const { return _hasGameStarted; }

  PGConfig pgConfig;
  AdsManager* adsManager = nullptr;
  NoInternetManager* noInternetManager = nullptr;
  SettingManager* settingManager = nullptr;

  /// Records the start of a game; a second start without a finish is ignored.
  void OnGameStarted(int level);
  /// Records the end of the game started last; ignored when none is started.
  void OnGameFinished(bool levelComplete, float score = 0.0f);

  int GetPlayerLaunchCount() const;
  int GetPlayerGameCount() const;

 protected:
  void awake() override;

 private:
  static constexpr const char* PLAYER_LAUNCH_COUNT = "PG_PLAYER_LAUNCH_COUNT";
  static constexpr const char* PLAYER_GAME_COUNT = "PG_PLAYER_GAME_COUNT";

  bool _hasGameStarted = false;
};
