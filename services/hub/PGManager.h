#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"
#include "services/hub/PGConfig.h"

class ABTestingManager;
class AdsManager;
class AnalyticsManager;
class FBManager;
class GdprManager;
class I18nManager;
class MmpManager;
class NoInternetManager;
class PushNotificationManager;
class RateManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;
class PGDataManager;

/// The single entry point of the service layer. One per process: a second hub destroys itself.
/// Every service manager is a child object of it; the hub collects them when it is created (it
/// is created before them) and keeps a reference to each, which is null when the manager is not
/// in the scene. It counts launches and games, sends the launch and retention milestones to the
/// attribution manager, and passes the game's starts and ends on to analytics and the store.
class PGManager : public BaseManager {
 public:
  /// The live hub, set by its creation step.
  static engine::Ref<PGManager> instance;
  static constexpr const char* VERSION = "0.1.0";

  /// A game has been reported started and not yet finished.
  bool HasGameStarted() const { return _hasGameStarted; }

  /// The configuration record, loaded from the asset named by `pgConfigAsset` (set in the scene)
  /// when the hub is created.
  PGConfig pgConfig;
  /// Resource path of the configuration asset.
  std::string pgConfigAsset = PGConfig::ASSET;

  // The child managers, in declaration order; each may be null.
  ABTestingManager* abTestingManager() const { return _abTestingManager.get(); }
  AdsManager* adsManager() const { return _adsManager.get(); }
  AnalyticsManager* analyticsManager() const { return _analyticsManager.get(); }
  FBManager* fbManager() const { return _fbManager.get(); }
  GdprManager* gdprManager() const { return _gdprManager.get(); }
  I18nManager* i18nManager() const { return _i18nManager.get(); }
  MmpManager* mmpManager() const { return _mmpManager.get(); }
  NoInternetManager* noInternetManager() const { return _noInternetManager.get(); }
  PushNotificationManager* pushNotificationManager() const { return _pushNotificationManager.get(); }
  RateManager* rateManager() const { return _rateManager.get(); }
  RequestManager* requestManager() const { return _requestManager.get(); }
  SettingManager* settingManager() const { return _settingManager.get(); }
  SoundManager* soundManager() const { return _soundManager.get(); }
  VibrationManager* vibrationManager() const { return _vibrationManager.get(); }
  PGDataManager* dataManager() const { return _dataManager.get(); }

  /// A level has just been loaded: one-time builds of the services happen here rather than in play.
  void OnLevelLoaded();
  /// Records the start of a game; a second start without a finish is ignored.
  void OnGameStarted(int level);
  /// Records the end of the game started last; ignored when none is started.
  void OnGameFinished(bool levelComplete, float score = 0.0f);
  /// This is the app's first launch ("PG_PLAYER_LAUNCH_COUNT" is exactly 1).
  bool IsFirstTimeAppLaunched() const { return GetPlayerLaunchCount() == 1; }
  /// App launches so far, this one included.
  int GetPlayerLaunchCount() const;
  /// Games reported started so far.
  int GetPlayerGameCount() const;

 protected:
  void awake() override;

 private:
  static constexpr const char* PLAYER_LAUNCH_COUNT = "PG_PLAYER_LAUNCH_COUNT";
  static constexpr const char* PLAYER_GAME_COUNT = "PG_PLAYER_GAME_COUNT";
  static constexpr const char* PLAYER_FIRST_DAY = "PG_PLAYER_FIRST_DAY";
  static constexpr const char* PLAYER_RETENTION_D = "PG_PLAYER_RETENTION_D";
  static constexpr const char* NO_DATE = "NoDate";
  /// Values under PLAYER_RETENTION_D + day: the event was handed to the attribution manager, or
  /// it is due and waits for the attribution manager (tried again at every launch until then).
  static constexpr int RETENTION_SENT = 1;
  static constexpr int RETENTION_PENDING = 2;

  void CollectManagers();
  void CheckMmpLaunchCountEvent();
  void CheckMmpRetentionEvent();
  bool IsPlayerRetentionDay(int day);
  std::string GetPlayerFirstDay();
  bool IsTodayEventSent(int day) const;
  void SendLaunchMilestone();
  void SendRetentionDayOne();
  std::string RetentionKey(int day) const { return PLAYER_RETENTION_D + std::to_string(day); }

  bool _hasGameStarted = false;
  engine::Ref<ABTestingManager> _abTestingManager;
  engine::Ref<AdsManager> _adsManager;
  engine::Ref<AnalyticsManager> _analyticsManager;
  engine::Ref<FBManager> _fbManager;
  engine::Ref<GdprManager> _gdprManager;
  engine::Ref<I18nManager> _i18nManager;
  engine::Ref<MmpManager> _mmpManager;
  engine::Ref<NoInternetManager> _noInternetManager;
  engine::Ref<PushNotificationManager> _pushNotificationManager;
  engine::Ref<RateManager> _rateManager;
  engine::Ref<RequestManager> _requestManager;
  engine::Ref<SettingManager> _settingManager;
  engine::Ref<SoundManager> _soundManager;
  engine::Ref<VibrationManager> _vibrationManager;
  engine::Ref<PGDataManager> _dataManager;
};
