#pragma once

#include <functional>

#include "services/hub/BaseManager.h"

/// The ad controller as the game sees it. No ad network is wired yet: no interstitial or
/// rewarded video is ever shown, so every continuation runs at once, inside the call.
class AdsManager : public BaseManager {
 public:
  /// Runs `action` exactly once: now (returns false) or when a shown interstitial closes (true).
  bool ShowInterstitial(std::function<void()> action, float delai = -1, bool force = false);
  /// Calls `action` exactly once: now with false when no video is ready (returns false).
  bool ShowRewarded(std::function<void(bool)> action);
  bool IsInterstitialOrRewardedVisible() const { return false; }

 protected:
  /// Starts the attribution manager when the game has an ad unit, as the ad network would.
  void awake() override;
};
