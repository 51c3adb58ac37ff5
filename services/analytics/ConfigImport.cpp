/*
 * Loads the configuration asset, lets the import update that copy in memory from the backend's
 * answers, and writes it back only if it differs. A missing asset, a failed import and a failed
 * write each return early with a message. The import is handed two callbacks, one building
 * addresses and one fetching them, which tie it to the request manager's URL rules and to the
 * given HTTP client.
 */
#include "services/analytics/ConfigImport.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "services/analytics/RequestManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGConfigImport.h"

ConfigImport::Result ConfigImport::Run(const std::string& assetsDir, const std::string& root, engine::HttpClient& http,
                                       int timeoutMs) {
  Result result;
  engine::ComponentRegistry registry;
  engine::ResourceFolder resources(assetsDir, registry);
  const std::string assetPath = assetsDir + "/" + PGConfig::ASSET + ".json";
  if (!resources.contains<engine::TextAsset>(PGConfig::ASSET)) {
    result.message = "no configuration asset at " + assetPath;
    return result;
  }
  PGConfig config = PGConfig::Load(&resources);
  const PGConfig before = config;
  const RequestManager::Roots roots = RequestManager::RootsFor(config.BackendUrlProd, root);

  std::string why;  // the cause behind the import's own message
  // Passing true for prod rules out the development root, so the given root is used, or else the
  // asset's production root.
  const auto urlOf = [&](const std::string& path) { return RequestManager::GetUrlEmptyStatic(path, true, roots); };
  const auto fetch = [&](const std::string& url) -> std::optional<std::string> {
    engine::HttpRequest request;
    request.url = url;
    request.contentType = "application/json";
    const std::shared_ptr<const engine::HttpTransfer> t = http.start(std::move(request));
    // The deadline is set per fetch, so two fetches may together take twice timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    http.poll();
    while (!t->isDone() && std::chrono::steady_clock::now() < deadline) http.wait(50);
    if (!t->isDone() || t->failed()) {
      why = "GET " + url + ": " + (t->isDone() ? t->error() : std::string("no answer in time"));
      return std::nullopt;
    }
    std::string error;
    if (!ParseSettingsAnswer(t->body(), error)) why = "GET " + url + ": " + error;
    // The body is returned even when it does not parse: the import judges it, and why only adds
    // the cause to its message.
    return t->body();
  };
  if (const std::optional<ImportDialog> dialog = EditorImportConfig(config, urlOf, fetch)) {
    result.message = dialog->message + (why.empty() ? "" : " (" + why + ")") + " " + assetPath + " is unchanged.";
    return result;
  }
  result.ok = true;
  result.changed = !(config == before);
  if (!result.changed) {
    result.message = "the backend's settings change nothing in " + assetPath;
    return result;
  }
  const std::string error = CreateOrUpdateFileInAssets(assetsDir, std::string(PGConfig::ASSET) + ".json", config.ToJson().dump(1));
  if (!error.empty()) {
    // changed stays true on this path, so a caller has to look at ok first.
    result.ok = false;
    result.message = "cannot write " + assetPath + ": " + error;
    return result;
  }
  result.message = "imported the settings of " + config.gamePgId + " into " + assetPath;
  return result;
}
