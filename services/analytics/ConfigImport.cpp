#include "services/analytics/ConfigImport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/net/HttpClient.h"
#include "engine/net/UrlEncoding.h"
#include "engine/platform/AppIdentity.h"
#include "services/analytics/RequestManager.h"

namespace {

constexpr const char* kFailure = "Impossible to import config. Check your Game Pg Id or your connection.";

using Json = nlohmann::ordered_json;

// Reads the answer's records; a missing key leaves the empty value, a mistyped one is an error.
struct Reader {
  std::string error;

  const Json* object(const Json& parent, const char* key, const std::string& path) {
    const auto it = parent.find(key);
    if (it == parent.end()) return nullptr;
    if (!it->is_object()) {
      if (error.empty()) error = "\"" + path + key + "\" should be an object";
      return nullptr;
    }
    return &*it;
  }
  std::string text(const Json* parent, const char* key, const std::string& path) {
    if (!parent) return {};
    const auto it = parent->find(key);
    if (it == parent->end() || it->is_null()) return {};
    if (!it->is_string()) {
      if (error.empty()) error = "\"" + path + key + "\" should be a string";
      return {};
    }
    return it->get<std::string>();
  }
  bool flag(const Json* parent, const char* key, const std::string& path) {
    if (!parent) return false;
    const auto it = parent->find(key);
    if (it == parent->end() || it->is_null()) return false;
    if (!it->is_boolean()) {
      if (error.empty()) error = "\"" + path + key + "\" should be true or false";
      return false;
    }
    return it->get<bool>();
  }
};

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

std::string ConfigImport::Apply(const Json& answer, Json& asset, bool& changed) {
  changed = false;
  if (!answer.is_object()) return "the answer should be a JSON object";
  Reader r;
  const Json* data = r.object(answer, "data", "");
  if (!data) return r.error.empty() ? "the answer has no \"data\" object" : r.error;
  // Every key is read (and so checked), copied or not.
  for (const char* k : {"key", "android_key", "ios_bundle_id", "google_services_ios", "google_services_android"}) r.text(data, k, "data.");
  r.flag(data, "isPellago", "data.");
  const std::string name = r.text(data, "name", "data.");
  const Json* applovin = r.object(*data, "applovin", "data.");
  const Json* adunits = applovin ? r.object(*applovin, "adunits", "data.applovin.") : nullptr;
  const Json* ios = adunits ? r.object(*adunits, "ios", "data.applovin.adunits.") : nullptr;
  const Json* android = adunits ? r.object(*adunits, "android", "data.applovin.adunits.") : nullptr;
  const Json* mmps = r.object(*data, "mmps", "data.");
  const Json* adjust = mmps ? r.object(*mmps, "adjust", "data.mmps.") : nullptr;
  const Json* tenjin = mmps ? r.object(*mmps, "tenjin", "data.mmps.") : nullptr;
  const Json* apsIos = r.object(*data, "aps_ios", "data.");
  const Json* apsAndroid = r.object(*data, "aps_android", "data.");

  Json next = asset;
  auto set = [&](const char* field, Json value) { next[field] = std::move(value); };
  set("Name", name);
  set("FbAppId", r.text(data, "facebook_app_id", "data."));
  set("FbClientToken", r.text(data, "facebook_client_token", "data."));
  set("appleId", r.text(data, "ios_key", "data."));
  set("AdMobAndroidAppId", r.text(data, "admob_android_app_id", "data."));
  set("AdMobIosAppId", r.text(data, "admob_ios_app_id", "data."));
  const std::string iosPath = "data.applovin.adunits.ios.", androidPath = "data.applovin.adunits.android.";
  set("IosInterstitial", r.text(ios, "interstitial", iosPath));
  set("IosRewarded", r.text(ios, "rewarded", iosPath));
  set("IosBanner", r.text(ios, "banner", iosPath));
  set("AndroidInterstitial", r.text(android, "interstitial", androidPath));
  set("AndroidRewarded", r.text(android, "rewarded", androidPath));
  set("AndroidBanner", r.text(android, "banner", androidPath));
  const bool adjustOn = r.flag(adjust, "active", "data.mmps.adjust.");
  const std::string token = r.text(adjust, "app_token", "data.mmps.adjust.");
  set("MmpAdjust", adjustOn);
  set("MmpAdjustAppToken", adjustOn ? token : std::string());
  set("AmazonIosAppID", r.text(apsIos, "app_id", "data.aps_ios."));
  set("MmpTenjin", r.flag(tenjin, "active", "data.mmps.tenjin."));
  set("AmazonIosInterstitial", r.text(apsIos, "interstitial", "data.aps_ios."));
  set("AmazonIosRewarded", r.text(apsIos, "rewarded", "data.aps_ios."));
  set("AmazonIosBanner", r.text(apsIos, "banner", "data.aps_ios."));
  set("AmazonAndroidAppID", r.text(apsAndroid, "app_id", "data.aps_android."));
  set("AmazonAndroidInterstitial", r.text(apsAndroid, "interstitial", "data.aps_android."));
  set("AmazonAndroidRewarded", r.text(apsAndroid, "rewarded", "data.aps_android."));
  set("AmazonAndroidBanner", r.text(apsAndroid, "banner", "data.aps_android."));
  if (!r.error.empty()) return r.error;
  if (name.empty()) return {};  // an answer without a name changes nothing
  changed = next != asset;
  asset = std::move(next);
  return {};
}

ConfigImport::Result ConfigImport::Run(const std::string& assetPath, const std::string& root, engine::HttpClient& http,
                                       int timeoutMs) {
  Result result;
  std::string text;
  if (!readFile(assetPath, text)) {
    result.message = "cannot read the configuration asset " + assetPath;
    return result;
  }
  Json asset = Json::parse(text, nullptr, false);
  if (asset.is_discarded() || !asset.is_object()) {
    result.message = assetPath + " is not a JSON object; fix it before importing";
    return result;
  }
  const std::string gamePgId = asset.value("gamePgId", std::string());
  if (gamePgId.empty()) {
    result.message = "Please enter Game Pg Id. (\"gamePgId\" in " + assetPath + " is empty)";
    return result;
  }
  const RequestManager::Roots roots = RequestManager::RootsFor(asset.value("BackendUrlProd", std::string()), root);
  const std::string url = RequestManager::GetUrlEmptyStatic(
      "games/setting/" + engine::percentEncode(gamePgId) + "/" + engine::percentEncode(engine::AppIdentity::kIdentifier), true,
      roots);
  engine::HttpRequest request;
  request.url = url;
  request.contentType = "application/json";
  const std::shared_ptr<const engine::HttpTransfer> t = http.start(std::move(request));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  http.poll();
  while (!t->isDone() && std::chrono::steady_clock::now() < deadline) http.wait(50);
  if (!t->isDone() || t->failed()) {
    result.message = std::string(kFailure) + " (GET " + url + ": " + (t->isDone() ? t->error() : "no answer in time") + ")";
    return result;
  }
  const Json answer = Json::parse(t->body(), nullptr, false);
  if (answer.is_discarded()) {
    result.message = std::string(kFailure) + " (GET " + url + ": the answer is not JSON)";
    return result;
  }
  bool changed = false;
  if (const std::string why = Apply(answer, asset, changed); !why.empty()) {
    result.message = std::string(kFailure) + " (GET " + url + ": " + why + ")";
    return result;
  }
  result.ok = true;
  result.changed = changed;
  if (!changed) {
    result.message = "the settings at " + url + " change nothing in " + assetPath;
    return result;
  }
  const std::string tmp = assetPath + ".import";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << asset.dump(1) << "\n";
    if (!out) {
      std::remove(tmp.c_str());
      result.ok = false;
      result.message = "cannot write " + tmp + "; " + assetPath + " is unchanged";
      return result;
    }
  }
  if (std::rename(tmp.c_str(), assetPath.c_str()) != 0) {
    std::remove(tmp.c_str());
    result.ok = false;
    result.message = "cannot replace " + assetPath + "; it is unchanged";
    return result;
  }
  result.message = "imported the settings of " + gamePgId + " from " + url + " into " + assetPath;
  return result;
}
