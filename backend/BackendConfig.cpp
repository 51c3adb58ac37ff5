/*
 * Supplies the development backend's answers: built-in defaults, a checked read from JSON and a
 * write back to the same shape. Reading builds a fresh config and hands it over only when every
 * check has passed. The server later looks up a game's settings by key and sends the stored JSON
 * unchanged, so the "data" wrapper has to be part of the stored value.
 */
#include "backend/BackendConfig.h"

namespace backend {

namespace {

// In these nested lists, a list made up only of pairs that start with a string becomes a JSON
// object, so {{"active", true}} turns into {"active": true}.
nlohmann::json snipDropSettings() {
  using nlohmann::json;
  return json{{"data",
               {{"key", "snipdrop"},
                {"isPellago", true},
                {"name", "Snip Drop"},
                {"android_key", "com.ludora.snipdrop"},
                {"ios_bundle_id", "com.ludora.snipdrop"},
                {"ios_key", "1600000001"},
                {"facebook_app_id", "snipdrop-social-app"},
                {"facebook_client_token", "snipdrop-social-client"},
                {"admob_android_app_id", ""},
                {"admob_ios_app_id", ""},
                {"google_services_ios", ""},
                {"google_services_android", ""},
                {"applovin",
                 {{"adunits",
                   {{"ios", {{"interstitial", ""}, {"rewarded", ""}, {"banner", ""}}},
                    {"android",
                     {{"interstitial", "snipdrop-interstitial"},
                      {"rewarded", "snipdrop-rewarded"},
                      {"banner", "snipdrop-banner"}}}}}}},
                {"mmps", {{"adjust", {{"active", true}, {"app_token", "sdadjust0001"}}}, {"tenjin", {{"active", true}}}}},
                {"aps_ios", {{"app_id", ""}, {"interstitial", ""}, {"rewarded", ""}, {"banner", ""}}},
                {"aps_android", {{"app_id", ""}, {"interstitial", ""}, {"rewarded", ""}, {"banner", ""}}}}}};
}

}  // namespace

BackendConfig BackendConfig::defaults() {
  BackendConfig c;
  c.settings["snipdrop/com.ludora.snipdrop"] = snipDropSettings();
  return c;
}

// On an error `out` keeps its old value.
std::string BackendConfig::fromJson(const nlohmann::json& json, BackendConfig& out) {
  if (!json.is_object()) return "the file should hold a JSON object";
  // Missing promo keys keep the PromoBox initialisers, but `settings` starts empty here:
  // defaults() is not merged in.
  BackendConfig c;
  if (const auto box = json.find("cross_promo"); box != json.end()) {
    if (!box->is_object()) return "\"cross_promo\" should be an object";
    auto text = [&](const char* key, std::string& field) -> std::string {
      const auto it = box->find(key);
      if (it == box->end()) return {};
      if (!it->is_string()) return std::string("\"cross_promo.") + key + "\" should be a string";
      field = it->get<std::string>();
      return {};
    };
    // The type check is strict: 12 passes, while 12.5 and "12" are refused.
    auto number = [&](const char* key, int& field) -> std::string {
      const auto it = box->find(key);
      if (it == box->end()) return {};
      if (!it->is_number_integer()) return std::string("\"cross_promo.") + key + "\" should be a whole number";
      field = it->get<int>();
      return {};
    };
    // All six reads run, left to right, before the loop looks at the results. If both game_id and
    // link are bad, the game_id message is returned.
    for (std::string e : {text("game_key", c.box.game_key), number("game_id", c.box.game_id),
                          number("video_id", c.box.video_id), text("link", c.box.link), text("video", c.box.video),
                          text("name", c.box.name)}) {
      if (!e.empty()) return e;
    }
  }
  if (const auto s = json.find("settings"); s != json.end()) {
    if (!s->is_object()) return "\"settings\" should be an object";
    for (const auto& [key, answer] : s->items()) {
      if (!answer.is_object()) return "\"settings." + key + "\" should be an object";
      c.settings[key] = answer;
    }
  }
  out = std::move(c);
  return {};
}

nlohmann::json BackendConfig::toJson() const {
  nlohmann::json j;
  j["cross_promo"] = {{"game_key", box.game_key}, {"game_id", box.game_id}, {"video_id", box.video_id},
                      {"link", box.link},         {"video", box.video},     {"name", box.name}};
  // Without this line an empty map would leave the "settings" key out altogether.
  j["settings"] = nlohmann::json::object();
  for (const auto& [k, v] : settings) j["settings"][k] = v;
  return j;
}

}  // namespace backend
