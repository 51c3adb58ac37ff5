#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/sdk/ads/AdTypes.h"
#include "engine/sdk/attribution/AttributionSdk.h"
#include "services/analytics/AnalyticsRecords.h"
#include "services/analytics/MmpBaseManager.h"

/// Adapter of the attribution SDK with deferred deeplinks (MmpTenjin). Its record of the
/// deeplink answer exists from creation, so session analytics can always attach it.
class TenjinManager : public MmpBaseManager {
 public:
  /// The attribution account's API key (32 upper-case letters and digits), a build setting
  /// given in the scene.
  std::string apiKey;
  /// The deferred-deeplink answer, shared with the analytics sessions that carry it.
  std::shared_ptr<TenjinData> tenjinData = std::make_shared<TenjinData>();

  void Init() override;
  void SendEvent(const std::string& eventName) override;
  void SetConsent(bool consent) override;
  /// One impression's revenue from the ad-mediation SDK, passed on once subscribed.
  void OnImpressionRevenue(const nlohmann::json& impression);
  /// `out` refilled as the impression record the attribution SDK receives for one paid ad of the
  /// mediation SDK (its strings reused when `out` is such a record already).
  static void FillImpression(nlohmann::json& out, const std::string& adUnitId, const engine::AdInfo& adInfo,
                             const std::string& countryCode);

  void DeferredDeeplinkCallback(const std::map<std::string, std::string>& data);
  /// Interstitials watched, in buckets 0 to 7 (low three bits).
  int GetInters() const;
  /// Rewarded videos watched, in buckets of 8 up to 56 (next three bits).
  int GetRewards() const;
  static int InterBucket(int n);
  static int RewardBucket(int n);

  const engine::sdk::AttributionSdk* sdk() const { return _tenjin.get(); }

 protected:
  void update() override;
  void onApplicationPause(bool paused) override;

 private:
  /// The paid impressions of every ad format of the world's mediation SDK reach OnImpressionRevenue.
  void SubscribeToAdRevenue();
  void OnAdRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo);

  std::unique_ptr<engine::sdk::AttributionSdk> _tenjin;
  /// The latest impression record, refilled for each paid ad.
  nlohmann::json _impression = engine::sdk::AttributionSdk::blankImpression();
};
