#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/hub/PGConfig.h"

// The backend's game-settings answer ("games/setting/<game>/<app>"), one record per JSON object;
// JSON keys are the field names. A missing key leaves its field empty ("" or false).

struct ApplovinAdUnitsOsData {
  std::string interstitial, rewarded, banner;
};
struct ApplovinAdUnitsData {
  ApplovinAdUnitsOsData ios, android;
};
struct ApplovinData {
  ApplovinAdUnitsData adunits;
};
struct AdjustMmpData {
  bool active = false;
  std::string app_token;
};
struct MmpData {
  bool active = false;
};
struct MmpsData {
  AdjustMmpData adjust;
  MmpData tenjin;
};
/// The header-bidding partner's application and slots of one platform.
struct APSData {
  std::string app_id, interstitial, rewarded, banner;
};
struct APSIOSData : APSData {};
struct APSAndroidData : APSData {};
struct InfosData {
  std::string key;
  bool isPellago = false;
  std::string name, android_key, ios_bundle_id, ios_key, facebook_app_id, facebook_client_token,
      admob_android_app_id, admob_ios_app_id, google_services_ios, google_services_android;
  ApplovinData applovin;
  MmpsData mmps;
  APSIOSData aps_ios;
  APSAndroidData aps_android;
};
struct DataData {
  InfosData data;
};

/// Reads a settings answer; nullopt (with `error` set) when the text is not JSON of this shape.
std::optional<DataData> ParseSettingsAnswer(const std::string& text, std::string& error);

/// Copies the imported identifiers into `config` when `infos.name` is not "" (otherwise changes
/// nothing). Returns whether it copied.
bool ApplyImportedSettings(PGConfig& config, const InfosData& infos);

/// What the import told the developer, as the editor would show it in a dialog.
struct ImportDialog {
  std::string title;
  std::string message;
  std::string ok = "Ok";
};

/// The build-time import: fetches the settings of `config.gamePgId` and copies them into
/// `config`. `urlOf` turns a backend path into the production URL; `fetch` performs a GET with
/// the content type "application/json" and gives the body, or nullopt on any failure (no
/// connection, an error status). Returns the dialog to show, or nullopt when there is none.
std::optional<ImportDialog> EditorImportConfig(PGConfig& config, const std::function<std::string(const std::string&)>& urlOf,
                                               const std::function<std::optional<std::string>(const std::string&)>& fetch);

/// Replaces the file `folder`/`path` by `content` followed by "\n". `path` is relative and stays
/// inside `folder` (no absolute path, no ".."); returns "" or why it was refused or failed.
std::string CreateOrUpdateFileInAssets(const std::string& folder, const std::string& path, const std::string& content);
