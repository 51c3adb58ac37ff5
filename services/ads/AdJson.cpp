/*
 * Turns one parsed JSON object into an ad record, or into no record plus a message naming the
 * first key that failed. Keys beyond the seven read here are ignored.
 */
#include "services/ads/AdJson.h"

#include <limits>

#include <nlohmann/json.hpp>

std::optional<AdJson> AdJson::FromJson(const nlohmann::json& json, std::string& error) {
  if (!json.is_object()) {
    error = "the ad should be a JSON object";
    return std::nullopt;
  }
  AdJson ad;
  auto text = [&](const char* key, std::string& out) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
      if (error.empty()) error = std::string("\"") + key + "\" should be a string";
      return;
    }
    out = it->get<std::string>();
  };
  auto number = [&](const char* key, int& out) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<int>::min() ||
        it->get<int64_t>() > std::numeric_limits<int>::max()) {
      if (error.empty()) error = std::string("\"") + key + "\" should be a 32-bit whole number";
      return;
    }
    out = it->get<int>();
  };
  // The readers write a message only while `error` is empty, so the first bad key wins. Text left
  // over from the caller would also make a good ad fail below.
  error.clear();
  text("game_key", ad.game_key);
  number("game_id", ad.game_id);
  number("video_id", ad.video_id);
  number("device_id", ad.device_id);
  text("link", ad.link);
  text("video", ad.video);
  text("name", ad.name);
  if (!error.empty()) return std::nullopt;
  return ad;
}
