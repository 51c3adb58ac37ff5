#include "services/ads/AdsManager.h"

bool AdsManager::ShowInterstitial(std::function<void()> action, float, bool) {
  if (action) action();
  return false;
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
  if (action) action(false);
  return false;
}
