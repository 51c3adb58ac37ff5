#include "services/hub/PGManager.h"

#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/SystemLocale.h"
#include "engine/platform/WallClock.h"
#include "engine/prefs/PrefsStore.h"
#include "services/ads/AdsManager.h"
#include "services/ads/GdprManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/FBManager.h"
#include "services/analytics/MmpManager.h"
#include "services/analytics/RequestManager.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/BuildKind.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/UtcDate.h"
#include "services/media/I18nManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/PushNotificationManager.h"
#include "services/media/RateManager.h"
#include "services/media/SettingManager.h"
#include "services/media/SoundManager.h"
#include "services/media/VibrationManager.h"

engine::Ref<PGManager> PGManager::instance;

namespace {

// Store keys a level may write for the first time: the play counters, a milestone and the
// rating box's records.
constexpr size_t kNewStoreKeysPerLevel = 8;

// The first component of type T on `root` or below; only the settings panel is looked for on
// inactive objects too (it is hidden at start).
template <class T>
void collect(engine::GameObject& root, engine::Ref<T>& slot, bool includeInactive, const char* name,
             std::string& absent) {
  slot = engine::Ref<T>(root.getComponentInChildren<T>(includeInactive));
  if (!slot) absent += absent.empty() ? name : std::string(", ") + name;
}


std::string deviceLocaleTag() {
  const std::vector<std::string> locales = engine::SystemLocale::preferredLocales();
  return locales.empty() ? std::string() : locales.front();
}

}  // namespace

void PGManager::awake() {
  if (instance) {
    // The first hub stays; a newcomer goes away with its children and counts nothing.
    world().destroyImmediate(gameObject());
    return;
  }
  instance = engine::Ref<PGManager>(this);
  BaseManager::awake();
  world().dontDestroyOnLoad(gameObject());

  pgConfig = PGConfig::Load(world().service<engine::ResourceFolder>(), pgConfigAsset);

  CollectManagers();

  if (engine::PrefsStore* prefs = world().service<engine::PrefsStore>()) {
    prefs->setInt(PLAYER_LAUNCH_COUNT, prefs->getInt(PLAYER_LAUNCH_COUNT, 0) + 1);
    // The game count is written at every game start; its entry is made now (at 0, what a read of
    // a missing key gives), so that the first game start in play allocates no new entry.
    if (!prefs->hasKey(PLAYER_GAME_COUNT)) prefs->setInt(PLAYER_GAME_COUNT, 0);
  }
  CheckMmpLaunchCountEvent();
  CheckMmpRetentionEvent();
  if (!IsDevelopmentBuild()) {
    pgConfig.activeLogs = PGLogCategories::None;
    pgConfig.ABDebugLog = false;
  }
  engine::Log::info("[Ludora] PGManager : Initialize !");
}

void PGManager::CollectManagers() {
  engine::GameObject& self = gameObject();
  std::string absent;
  collect(self, _dataManager, false, "PGDataManager", absent);
  collect(self, _abTestingManager, false, "ABTestingManager", absent);
  collect(self, _adsManager, false, "AdsManager", absent);
  collect(self, _analyticsManager, false, "AnalyticsManager", absent);
  collect(self, _fbManager, false, "FBManager", absent);
  collect(self, _gdprManager, false, "GdprManager", absent);
  collect(self, _i18nManager, false, "I18nManager", absent);
  collect(self, _mmpManager, false, "MmpManager", absent);
  collect(self, _noInternetManager, false, "NoInternetManager", absent);
  collect(self, _pushNotificationManager, false, "PushNotificationManager", absent);
  collect(self, _rateManager, false, "RateManager", absent);
  collect(self, _requestManager, false, "RequestManager", absent);
  collect(self, _settingManager, true, "SettingManager", absent);
  collect(self, _soundManager, false, "SoundManager", absent);
  collect(self, _vibrationManager, false, "VibrationManager", absent);
  // Said once: every caller of a missing manager skips it.
  if (!absent.empty()) engine::Log::warning("[Ludora] PGManager : no " + absent + " under the hub; their services are off");
}

int PGManager::GetPlayerLaunchCount() const {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  return prefs ? prefs->getInt(PLAYER_LAUNCH_COUNT, 0) : 0;
}

int PGManager::GetPlayerGameCount() const {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  return prefs ? prefs->getInt(PLAYER_GAME_COUNT, 0) : 0;
}

void PGManager::CheckMmpLaunchCountEvent() {
  if (GetPlayerLaunchCount() != 20) return;
  if (MmpManager* mmp = mmpManager()) mmp->OnMmpsInit.addListener(this, &PGManager::SendLaunchMilestone);
}

void PGManager::SendLaunchMilestone() {
  if (MmpManager* mmp = mmpManager()) mmp->SendEvent("20_game_launch");
}

bool PGManager::IsTodayEventSent(int day) const {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  return prefs && prefs->getInt(RetentionKey(day), 0) == RETENTION_SENT;
}

void PGManager::CheckMmpRetentionEvent() {
  constexpr int kDay = 1;
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  if (!prefs || IsTodayEventSent(kDay)) return;
  // A retention event found due on an earlier launch but never handed over is sent now.
  const bool pending = prefs->getInt(RetentionKey(kDay), 0) == RETENTION_PENDING;
  if (!pending) {
    if (!IsPlayerRetentionDay(kDay)) return;
    prefs->setInt(RetentionKey(kDay), RETENTION_PENDING);
  }
  if (MmpManager* mmp = mmpManager()) mmp->OnMmpsInit.addListener(this, &PGManager::SendRetentionDayOne);
}

void PGManager::SendRetentionDayOne() {
  constexpr int kDay = 1;
  MmpManager* mmp = mmpManager();
  if (!mmp) return;
  mmp->SendEvent("retention_d" + std::to_string(kDay));
  // Written once the event is handed over, so a launch that never got that far tries again.
  if (engine::PrefsStore* prefs = world().service<engine::PrefsStore>()) prefs->setInt(RetentionKey(kDay), RETENTION_SENT);
}

std::string PGManager::GetPlayerFirstDay() {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  if (!prefs) return NO_DATE;
  const std::string stored = prefs->getString(PLAYER_FIRST_DAY, NO_DATE);
  if (stored == NO_DATE) {
    const std::string today = UtcDate::FromUnixMs(engine::WallClock::of(world()).nowUnixMs()).ToIso();
    prefs->setString(PLAYER_FIRST_DAY, today);
    return today;
  }
  if (UtcDate::ParseIso(stored)) return stored;
  // Older builds wrote the day in the device culture's short date pattern.
  const std::string locale = deviceLocaleTag();
  if (std::optional<UtcDate> legacy = UtcDate::ParseCultureShort(stored, locale)) {
    const std::string iso = legacy->ToIso();
    prefs->setString(PLAYER_FIRST_DAY, iso);
    engine::Log::info("[Ludora] PGManager : first day '" + stored + "' rewritten as " + iso);
    return iso;
  }
  engine::Log::warning("[Ludora] PGManager : " + std::string(PLAYER_FIRST_DAY) + " holds '" + stored +
                       "', which is not a date; no retention event can be dated");
  return stored;
}

bool PGManager::IsPlayerRetentionDay(int day) {
  const std::optional<UtcDate> first = UtcDate::ParseIso(GetPlayerFirstDay());
  if (!first) return false;
  const UtcDate today = UtcDate::FromUnixMs(engine::WallClock::of(world()).nowUnixMs());
  return first->AddDays(day) == today;
}

void PGManager::OnLevelLoaded() {
  if (AdsManager* ads = adsManager()) ads->PrepareAds();
  if (AnalyticsManager* analytics = analyticsManager()) analytics->PrepareLevelRecords();
  if (SoundManager* sound = soundManager()) sound->PrepareEffects();
  if (VibrationManager* vibration = vibrationManager()) vibration->Prepare();
  // Keys a level may store for the first time (counters, milestones, the rating box's records).
  if (engine::PrefsStore* prefs = world().service<engine::PrefsStore>()) prefs->reserveNewKeys(kNewStoreKeysPerLevel);
}

void PGManager::OnGameStarted(int level) {
  if (_hasGameStarted) return;
  _hasGameStarted = true;
  if (AnalyticsManager* analytics = analyticsManager()) analytics->OnGameStarted(level);
  if (engine::PrefsStore* prefs = world().service<engine::PrefsStore>()) {
    prefs->setInt(PLAYER_GAME_COUNT, prefs->getInt(PLAYER_GAME_COUNT, 0) + 1);
  }
}

void PGManager::OnGameFinished(bool levelComplete, float score) {
  if (!_hasGameStarted) return;
  _hasGameStarted = false;
  if (AnalyticsManager* analytics = analyticsManager()) analytics->OnGameFinished(levelComplete, score);
  if (PGDataManager* store = dataManager()) store->IncrementLevelPlayed(levelComplete);
}
