#pragma once

#include <map>
#include <string>
#include <vector>

#include "services/hub/BaseManager.h"

/// Session analytics as the ad controller reports to it: the current session's event counters
/// and its lists of paid ad impressions.
class AnalyticsManager : public BaseManager {
 public:
  /// One paid impression of the ad-mediation SDK.
  struct AdData {
    float revenue = 0.0f;
    std::string country_code;
    std::string network_name;
    std::string ad_unit_id;
    std::string network_placement;
    std::string placement;
    std::string creative_id;
  };
  /// The current session's record, as far as ads are concerned.
  struct SessionData {
    std::map<std::string, int> events;
    std::vector<AdData> ads_interstitial;
    std::vector<AdData> ads_rewarded;
    std::vector<AdData> ads_banner;
  };

  void InterstitialShow() { AddEvent("interstitial_show"); }
  void InterstitialClick() { AddEvent("interstitial_click"); }
  void RewardedShow() { AddEvent("rewarded_show"); }
  void RewardedClick() { AddEvent("rewarded_click"); }
  void BannerShow() { AddEvent("banner_show"); }
  void BannerClick() { AddEvent("banner_click"); }
  /// The current session record.
  SessionData& GetSession() { return _session; }

 private:
  void AddEvent(const std::string& key, int amount = 1) { _session.events[key] += amount; }

  SessionData _session;
};
