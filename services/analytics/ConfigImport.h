#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class HttpClient;
}

/// The build-time import of the game's settings from the games backend into the configuration
/// asset: GET games/setting/<gamePgId>/<application id> under the backend's root, check the
/// answer, and copy its identifiers into the asset.
struct ConfigImport {
  struct Result {
    bool ok = false;
    bool changed = false;
    std::string message;  ///< one line: what was done, or why nothing was
  };

  /// Copies the settings answer `answer` into `asset` (the asset's JSON object, key order kept).
  /// "" on success (`changed` says whether the answer had a name and was copied); otherwise one
  /// line naming the key of the answer that is not as expected, and `asset` is untouched.
  static std::string Apply(const nlohmann::ordered_json& answer, nlohmann::ordered_json& asset, bool& changed);

  /// The whole import for the asset file at `assetPath`, asking `root` ("" : the asset's own
  /// production root). The file is rewritten only when everything succeeded.
  static Result Run(const std::string& assetPath, const std::string& root, engine::HttpClient& http, int timeoutMs);
};
