/*
 * Copies the analytics records into ordered JSON trees and turns a finished tree into text. The
 * root record pulls in the session, which pulls in the attribution answer, the games and the three
 * ad lists, so one call on the root gathers the whole post. The trees keep insertion order, so the
 * order of the assignments is the order of the posted members, and moving a line changes the
 * output.
 */
#include "services/analytics/AnalyticsRecords.h"

namespace {

// An unset string gives null and a set but empty one gives "", so the member is present either
// way.
nlohmann::ordered_json str(const NullableString& s) { return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(); }

nlohmann::ordered_json list(const std::vector<AdData>& ads) {
  // Starting from an explicit array makes an empty list come out as [] instead of null.
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const AdData& ad : ads) a.push_back(ad.ToJson());
  return a;
}

}  // namespace

nlohmann::ordered_json AdData::ToJson() const {
  nlohmann::ordered_json j;
  j["revenue"] = revenue;
  j["country_code"] = str(country_code);
  j["network_name"] = str(network_name);
  j["ad_unit_id"] = str(ad_unit_id);
  j["network_placement"] = str(network_placement);
  j["placement"] = str(placement);
  j["creative_id"] = str(creative_id);
  return j;
}

nlohmann::ordered_json GameData::ToJson() const {
  nlohmann::ordered_json j;
  j["level"] = level;
  // The float widens to double here, so a score of 0.1f is written as 0.10000000149011612.
  j["score"] = score;
  j["status"] = status;
  j["playtime"] = playtime;
  return j;
}

nlohmann::ordered_json TenjinData::ToJson() const {
  nlohmann::ordered_json j;
  j["is_init"] = is_init;
  j["advertising_id"] = str(advertising_id);
  j["ad_network"] = str(ad_network);
  j["campaign_id"] = str(campaign_id);
  j["campaign_name"] = str(campaign_name);
  j["site_id"] = str(site_id);
  j["referrer"] = str(referrer);
  j["deferred_deeplink_url"] = str(deferred_deeplink_url);
  j["clicked_tenjin_link"] = clicked_tenjin_link;
  j["is_first_session"] = is_first_session;
  return j;
}

nlohmann::ordered_json SessionData::ToJson() const {
  nlohmann::ordered_json j;
  j["key"] = str(key);
  j["is_first"] = is_first;
  j["nb_start"] = nb_start;
  j["nb_win"] = nb_win;
  j["nb_lose"] = nb_lose;
  j["playtime"] = playtime;
  j["time_load"] = time_load;
  j["time_no_ads"] = time_no_ads;
  j["time_ads"] = time_ads;
  j["fps"] = fps;
  j["fps_no_ads"] = fps_no_ads;
  j["fps_ads"] = fps_ads;
  j["app_tracking_status"] = str(app_tracking_status);
  j["push_notif_status"] = str(push_notif_status);
  j["tenjin"] = tenjin ? tenjin->ToJson() : nlohmann::ordered_json();
  j["bundleID"] = str(bundleID);
  j["mmp"] = str(mmp);
  j["mediation"] = str(mediation);
  j["installerName"] = str(installerName);
  // Set before the loop so that a session without events posts {} and not a missing member.
  j["events"] = nlohmann::ordered_json::object();
  for (const auto& [k, n] : events) j["events"][k] = n;
  j["games"] = nlohmann::ordered_json::array();
  // Entries are dereferenced unchecked, so the list must hold no null pointer.
  for (const auto& g : games) j["games"].push_back(g->ToJson());
  j["inApps"] = nlohmann::ordered_json::array();
  j["ads_interstitial"] = list(ads_interstitial);
  j["ads_rewarded"] = list(ads_rewarded);
  j["ads_banner"] = list(ads_banner);
  return j;
}

nlohmann::ordered_json AppData::ToJson() const {
  nlohmann::ordered_json j;
  j["device_key"] = str(device_key);
  j["device_platform"] = device_platform;
  j["device_advertising_id"] = str(device_advertising_id);
  j["device_model"] = str(device_model);
  j["device_os_version"] = str(device_os_version);
  j["device_memory_size"] = device_memory_size;
  j["device_processor_count"] = device_processor_count;
  j["device_processor_frequency"] = device_processor_frequency;
  j["device_processor_type"] = str(device_processor_type);
  j["game_key"] = str(game_key);
  j["game_version"] = str(game_version);
  j["game_ab_testing"] = str(game_ab_testing);
  j["sdk_version"] = str(sdk_version);
  j["session"] = session ? session->ToJson() : nlohmann::ordered_json();
  return j;
}

std::string ToJsonText(const nlohmann::ordered_json& json) {
  // The replace handler swaps invalid UTF-8 for U+FFFD; the default strict handler would throw
  // instead.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
