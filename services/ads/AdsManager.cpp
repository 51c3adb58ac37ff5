#include "services/ads/AdsManager.h"

#include "services/analytics/MmpManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGManager.h"

void AdsManager::awake() {
  BaseManager::awake();
  // The attribution adapters start before the ad network, and only when the game has ads.
  const PGConfig& config = pgConfig();
  const bool hasAdUnit =
      !config.AndroidInterstitial.empty() || !config.AndroidRewarded.empty() || !config.AndroidBanner.empty();
  PGManager* hub = pgManager();
  if (hasAdUnit && hub && hub->mmpManager()) hub->mmpManager()->Init();
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float, bool) {
  if (action) action();
  return false;
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
  if (action) action(false);
  return false;
}
