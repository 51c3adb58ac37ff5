/*
 * Creates and drives the social SDK only when an app id is configured; otherwise _sdk stays null
 * and the other methods do nothing. Awake builds the call log before the SDK that is given it,
 * update polls the SDK, and the SDK's callbacks lead to activation and to pausing game time.
 */
#include "services/analytics/FBManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/analytics/SdkCallLog.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"

FBManager::FBManager() = default;
// _sdk is declared after _calls and _eventLog, so it is destroyed first, while the recorder it was
// given still exists.
FBManager::~FBManager() = default;

void FBManager::awake() {
  BaseManager::awake();
  const PGConfig& config = pgConfig();
  if (config.FbAppId.empty()) {
    config.LogWarning("[Facebook] not init");
    return;
  }
  _isEnable = true;
  _eventLog.setFolder(DataFolderOf(world()));
  _calls = std::make_unique<SdkCallLog>(_eventLog, world());
  _sdk = std::make_unique<engine::sdk::SocialSdk>(config.FbAppId, _calls.get(), SdkSettingsPath(world()));
  if (_sdk->isInitialized()) {
    InitCallback();
  } else {
    _sdk->init([this] { InitCallback(); }, [this](bool shown) { OnHideGame(shown); });
  }
}

void FBManager::update() {
  if (_sdk) _sdk->poll();
}

void FBManager::InitCallback() {
  if (!_isEnable) return;
  if (_sdk && _sdk->isInitialized()) {
    const PGManager* hub = pgManager();
    // Without a hub or a data store, collection is switched on.
    _sdk->setAdvertiserIdCollectionEnabled(!hub || !hub->dataManager() || hub->dataManager()->GetGdprAds());
    _sdk->activateApp();
  } else {
    engine::Log::info("Failed to Initialize the Facebook SDK");
  }
}

void FBManager::SetConsent(bool adsConsent) {
  if (_isEnable && _sdk && _sdk->isInitialized()) _sdk->setAdvertiserIdCollectionEnabled(adsConsent);
}

void FBManager::OnHideGame(bool isGameShown) {
  if (!_isEnable) return;
  world().time().timeScale = isGameShown ? 1.0f : 0.0f;
}
