#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

/// The ad of the cross-promotion box as the backend sends it (JSON keys = field names).
struct AdJson {
  std::string game_key;
  int game_id = 0;
  int video_id = 0;
  int device_id = 0;
  std::string link;
  std::string video;
  std::string name;

  /// The ad in `json`; empty, with `error` naming the key, when a key is missing or mistyped.
  static std::optional<AdJson> FromJson(const nlohmann::json& json, std::string& error);
  bool operator==(const AdJson&) const = default;
};
