#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// The records session analytics posts. Each writes its members as JSON in declaration order
/// (the order the backend's records are defined in); a string that was never set is null.
using NullableString = std::optional<std::string>;

/// One paid-revenue report of the ad-mediation SDK.
struct AdData {
  double revenue = 0.0;
  NullableString country_code;
  NullableString network_name;
  NullableString ad_unit_id;
  NullableString network_placement;
  NullableString placement;
  NullableString creative_id;

  nlohmann::ordered_json ToJson() const;
};

/// One game of a session.
struct GameData {
  int level = 0;
  float score = 0.0f;
  std::string status = "START";
  int playtime = 0;  ///< milliseconds of game clock

  nlohmann::ordered_json ToJson() const;
};

/// The attribution SDK's deferred-deeplink answer.
struct TenjinData {
  bool is_init = false;
  NullableString advertising_id;
  NullableString ad_network;
  NullableString campaign_id;
  NullableString campaign_name;
  NullableString site_id;
  NullableString referrer;
  NullableString deferred_deeplink_url;
  bool clicked_tenjin_link = false;
  bool is_first_session = false;

  nlohmann::ordered_json ToJson() const;
};

/// One app session: from launch or a return to the foreground until the background or quit.
struct SessionData {
  NullableString key;
  bool is_first = false;
  int nb_start = 0;
  int nb_win = 0;
  int nb_lose = 0;
  int playtime = 0;
  int time_load = 0;
  int time_no_ads = 0;
  int time_ads = 0;
  int fps = 0;
  int fps_no_ads = 0;
  int fps_ads = 0;
  NullableString app_tracking_status;
  NullableString push_notif_status;
  std::shared_ptr<TenjinData> tenjin;  ///< the adapter's record itself, so a late answer shows
  NullableString bundleID;
  NullableString mmp;
  NullableString mediation;
  NullableString installerName;
  using EventCounts = std::map<std::string, int, std::less<>>;
  EventCounts events;
  /// Games in start order; shared so the game in progress can be updated in place.
  std::vector<std::shared_ptr<GameData>> games;
  std::vector<AdData> ads_interstitial;
  std::vector<AdData> ads_rewarded;
  std::vector<AdData> ads_banner;

  nlohmann::ordered_json ToJson() const;
};

/// The posted root: the device and build, and the current session.
struct AppData {
  NullableString device_key;
  int device_platform = 0;
  NullableString device_advertising_id;
  NullableString device_model;
  NullableString device_os_version;
  int device_memory_size = 0;
  int device_processor_count = 0;
  int device_processor_frequency = 0;
  NullableString device_processor_type;
  NullableString game_key;
  NullableString game_version;
  NullableString game_ab_testing;
  NullableString sdk_version;
  std::unique_ptr<SessionData> session;

  nlohmann::ordered_json ToJson() const;
};

/// Compact JSON text of a record (no indentation; invalid UTF-8 replaced).
std::string ToJsonText(const nlohmann::ordered_json& json);
