#pragma once

#include <memory>

#include "engine/sdk/social/SocialSdk.h"
#include "services/analytics/AttributionEventLog.h"
#include "services/hub/BaseManager.h"

class SdkCallLog;

/// Adapter of the social-network SDK: starts it when the game has an app id (FbAppId), reports
/// the app's activation, passes the player's ad consent on, and freezes game time while the
/// SDK's own screen hides the game.
class FBManager : public BaseManager {
 public:
  FBManager();
  ~FBManager() override;

  void InitCallback();
  void OnHideGame(bool isGameShown);
  /// Passes the player's ad consent on (whether the advertiser id may be collected); before the
  /// SDK has started, its start reads the stored answer instead.
  void SetConsent(bool adsConsent);
  bool isEnable() const { return _isEnable; }
  engine::sdk::SocialSdk* sdk() const { return _sdk.get(); }

 protected:
  void awake() override;
  void update() override;

 private:
  bool _isEnable = false;
  AttributionEventLog _eventLog;
  std::unique_ptr<SdkCallLog> _calls;
  std::unique_ptr<engine::sdk::SocialSdk> _sdk;
};
