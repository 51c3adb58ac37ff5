/*
 * Turns the backend's settings answer into PGConfig values, and also holds a writer for text files
 * in the assets folder. EditorImportConfig drives the import: it fetches the body, has
 * ParseSettingsAnswer read it through the nested from_json readers, and passes the record to
 * ApplyImportedSettings. The config is touched only in that last step, so a failed fetch or parse
 * leaves it as it was. CreateOrUpdateFileInAssets shares no state with the import.
 */
#include "services/hub/PGConfigImport.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"

namespace {

// Missing keys keep the empty value; a present key of another type makes the answer unreadable.
void get(const nlohmann::json& j, const char* key, std::string& out) {
  if (auto it = j.find(key); it != j.end() && !it->is_null()) out = it->get<std::string>();
}
void get(const nlohmann::json& j, const char* key, bool& out) {
  if (auto it = j.find(key); it != j.end() && !it->is_null()) out = it->get<bool>();
}
// Reads a nested record with the from_json of its type, declared further down; argument-dependent
// lookup finds it at instantiation. Strings and bools go to the overloads above, since a
// non-template match wins.
template <class T>
void get(const nlohmann::json& j, const char* key, T& out) {
  if (auto it = j.find(key); it != j.end() && !it->is_null()) from_json(*it, out);
}

}  // namespace

void from_json(const nlohmann::json& j, ApplovinAdUnitsOsData& d) {
  get(j, "interstitial", d.interstitial);
  get(j, "rewarded", d.rewarded);
  get(j, "banner", d.banner);
}
void from_json(const nlohmann::json& j, ApplovinAdUnitsData& d) {
  get(j, "ios", d.ios);
  get(j, "android", d.android);
}
void from_json(const nlohmann::json& j, ApplovinData& d) { get(j, "adunits", d.adunits); }
void from_json(const nlohmann::json& j, AdjustMmpData& d) {
  get(j, "active", d.active);
  get(j, "app_token", d.app_token);
}
void from_json(const nlohmann::json& j, MmpData& d) { get(j, "active", d.active); }
void from_json(const nlohmann::json& j, MmpsData& d) {
  get(j, "adjust", d.adjust);
  get(j, "tenjin", d.tenjin);
}
void from_json(const nlohmann::json& j, APSData& d) {
  get(j, "app_id", d.app_id);
  get(j, "interstitial", d.interstitial);
  get(j, "rewarded", d.rewarded);
  get(j, "banner", d.banner);
}
// The casts to APSData make both platforms use one instantiation of get, and with it the single
// APSData reader.
void from_json(const nlohmann::json& j, InfosData& d) {
  get(j, "key", d.key);
  get(j, "isPellago", d.isPellago);
  get(j, "name", d.name);
  get(j, "android_key", d.android_key);
  get(j, "ios_bundle_id", d.ios_bundle_id);
  get(j, "ios_key", d.ios_key);
  get(j, "facebook_app_id", d.facebook_app_id);
  get(j, "facebook_client_token", d.facebook_client_token);
  get(j, "admob_android_app_id", d.admob_android_app_id);
  get(j, "admob_ios_app_id", d.admob_ios_app_id);
  get(j, "google_services_ios", d.google_services_ios);
  get(j, "google_services_android", d.google_services_android);
  get(j, "applovin", d.applovin);
  get(j, "mmps", d.mmps);
  get(j, "aps_ios", static_cast<APSData&>(d.aps_ios));
  get(j, "aps_android", static_cast<APSData&>(d.aps_android));
}
void from_json(const nlohmann::json& j, DataData& d) { get(j, "data", d.data); }

std::optional<DataData> ParseSettingsAnswer(const std::string& text, std::string& error) {
  std::optional<nlohmann::json> j = engine::parseJson(text, error);
  if (!j) return std::nullopt;
  // A find on a JSON array or number matches nothing, so without this test such an answer would
  // pass as a record with every field empty.
  if (!j->is_object()) {
    error = "the answer is not a JSON object";
    return std::nullopt;
  }
  // A mistyped string or bool throws out of the nested readers; the half-filled record is dropped
  // and the caller gets nullopt.
  try {
    DataData d;
    from_json(*j, d);
    return d;
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

bool ApplyImportedSettings(PGConfig& c, const InfosData& infos) {
  // An object without a name, such as {}, parses without error; this test keeps it from wiping the
  // config. Past it the assignments are unconditional, so a key missing from the answer resets its
  // setting to "" or false.
  if (infos.name.empty()) return false;
  c.Name = infos.name;
  c.FbAppId = infos.facebook_app_id;
  c.FbClientToken = infos.facebook_client_token;
  c.appleId = infos.ios_key;
  c.AdMobAndroidAppId = infos.admob_android_app_id;
  c.AdMobIosAppId = infos.admob_ios_app_id;
  const ApplovinAdUnitsOsData& ios = infos.applovin.adunits.ios;
  const ApplovinAdUnitsOsData& android = infos.applovin.adunits.android;
  c.IosInterstitial = ios.interstitial;
  c.IosRewarded = ios.rewarded;
  c.IosBanner = ios.banner;
  c.AndroidInterstitial = android.interstitial;
  c.AndroidRewarded = android.rewarded;
  c.AndroidBanner = android.banner;
  c.MmpAdjust = infos.mmps.adjust.active;
  // With adjust inactive the token is emptied, even when the answer carries one.
  c.MmpAdjustAppToken = infos.mmps.adjust.active ? infos.mmps.adjust.app_token : std::string();
  c.AmazonIosAppID = infos.aps_ios.app_id;
  c.MmpTenjin = infos.mmps.tenjin.active;
  c.AmazonIosInterstitial = infos.aps_ios.interstitial;
  c.AmazonIosRewarded = infos.aps_ios.rewarded;
  c.AmazonIosBanner = infos.aps_ios.banner;
  c.AmazonAndroidAppID = infos.aps_android.app_id;
  c.AmazonAndroidInterstitial = infos.aps_android.interstitial;
  c.AmazonAndroidRewarded = infos.aps_android.rewarded;
  c.AmazonAndroidBanner = infos.aps_android.banner;
  return true;
}

std::optional<ImportDialog> EditorImportConfig(PGConfig& config,
                                               const std::function<std::string(const std::string&)>& urlOf,
                                               const std::function<std::optional<std::string>(const std::string&)>& fetch) {
  if (config.gamePgId.empty()) return ImportDialog{"Error", "Please enter Game Pg Id."};
  const ImportDialog failed{"Error", "Impossible to import config. Check your Game Pg Id or your connection."};
  const std::string url = urlOf("games/setting/" + config.gamePgId + "/" + config.GetAndroidId());
  const std::optional<std::string> body = fetch(url);
  if (!body) return failed;
  std::string error;
  const std::optional<DataData> answer = ParseSettingsAnswer(*body, error);
  // The parser's reason stays local: a failed fetch and an unreadable body give the same dialog.
  if (!answer) return failed;
  ApplyImportedSettings(config, answer->data);
  return std::nullopt;
}

std::string CreateOrUpdateFileInAssets(const std::string& folder, const std::string& path, const std::string& content) {
  namespace fs = std::filesystem;
  const fs::path rel(path);
  // Joining an absolute path with operator/ would discard the folder, hence the refusal.
  if (path.empty() || rel.is_absolute()) return "'" + path + "' is not a path inside the assets folder";
  // Parts are compared whole: "a/../b" is refused although it would end inside, while "a..b" is an
  // ordinary name.
  for (const fs::path& part : rel) {
    if (part == "..") return "'" + path + "' leaves the assets folder";
  }
  const fs::path file = fs::path(folder) / rel;
  std::error_code ec;
  // A missing file is no error for remove, so a first creation passes. The old content is gone
  // from here on, even if the write below fails.
  fs::remove(file, ec);
  if (ec) return "cannot delete " + file.string() + ": " + ec.message();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content << "\n";
  // Closing flushes the buffer, so a late write error shows in the test below, as does a failed
  // open.
  out.close();
  if (!out) return "cannot write " + file.string();
  return {};
}
