#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace backend {

/// The ad the cross-promotion box is given ("request" answers with it).
struct PromoBox {
  std::string game_key = "stackcity";
  int game_id = 12;
  int video_id = 3;
  std::string link = "https://games.ludora.example/stackcity";
  /// A path on this server ("/media/promo.png", made absolute with the request's host) or a full URL.
  std::string video = "/media/promo.png";
  std::string name = "Stack City";
};

/// What the development backend answers with, read from config.json in its data folder (written
/// with these defaults on first start, for the developer to edit).
struct BackendConfig {
  PromoBox box;
  /// Game settings answers by "<gamePgId>/<application id>", each the whole JSON answer.
  std::map<std::string, nlohmann::json> settings;

  static BackendConfig defaults();
  /// Reads `json`; "" or one line naming the bad key.
  static std::string fromJson(const nlohmann::json& json, BackendConfig& out);
  nlohmann::json toJson() const;
};

}  // namespace backend
