#pragma once

#include <string>

namespace engine {
class HttpClient;
}

/// The build-time import of the game's settings from the games backend into the configuration
/// asset (the configuration record's import, EditorImportConfig, run from the command line).
struct ConfigImport {
  struct Result {
    bool ok = false;
    bool changed = false;
    std::string message;  ///< one line: what was done, or why nothing was
  };

  /// Imports into the asset `assetsDir`/Config/PGConfigData.json, asking `root` ("" : the
  /// asset's production root). The file is rewritten only when everything succeeded and the
  /// answer changed something; on any failure it is left as it was.
  static Result Run(const std::string& assetsDir, const std::string& root, engine::HttpClient& http, int timeoutMs);
};
