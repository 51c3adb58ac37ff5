#include "services/hub/PGManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "services/ads/AdsManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/SettingManager.h"

engine::Ref<PGManager> PGManager::instance;

void PGManager::awake() {
  if (instance) {
    // The first hub stays; a newcomer goes away with its children and counts nothing.
    world().destroyImmediate(gameObject());
    return;
  }
  instance = engine::Ref<PGManager>(this);
  BaseManager::awake();
  world().dontDestroyOnLoad(gameObject());

  adsManager = gameObject().getComponentInChildren<AdsManager>();
  noInternetManager = gameObject().getComponentInChildren<NoInternetManager>();
  settingManager = gameObject().getComponentInChildren<SettingManager>(true);

  if (engine::PrefsStore* prefs = world().service<engine::PrefsStore>()) {
    prefs->setInt(PLAYER_LAUNCH_COUNT, prefs->getInt(PLAYER_LAUNCH_COUNT, 0) + 1);
  }
#ifdef NDEBUG
  pgConfig.activeLogs = 0;
  pgConfig.ABDebugLog = false;
#endif
  engine::Log::info("[Ludora] PGManager : Initialize !");
}

int PGManager::GetPlayerLaunchCount() const {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  return prefs ? prefs->getInt(PLAYER_LAUNCH_COUNT, 0) : 0;
}

int PGManager::GetPlayerGameCount() const {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  return prefs ? prefs->getInt(PLAYER_GAME_COUNT, 0) : 0;
}

void PGManager::OnGameStarted(int level) {
  if (_hasGameStarted) return;
  _hasGameStarted = true;
  if (engine::PrefsStore* prefs = world().service<engine::PrefsStore>()) {
    prefs->setInt(PLAYER_GAME_COUNT, prefs->getInt(PLAYER_GAME_COUNT, 0) + 1);
  }
}

void PGManager::OnGameFinished(bool levelComplete, float score) {
  if (!_hasGameStarted) return;
  _hasGameStarted = false;
}
