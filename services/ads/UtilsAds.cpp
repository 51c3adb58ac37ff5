#include "services/ads/UtilsAds.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/net/UrlEncoding.h"
#include "services/ads/Ads.h"
#include "services/analytics/RequestManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGManager.h"

std::string UtilsAds::GetUrl(const std::string& action) const {
  std::string gets;
  if (Ads* box = crossPromo(); box && box->ad()) {
    const AdJson& ad = *box->ad();
    gets += "&ads_game_key=" + engine::percentEncode(ad.game_key);
    gets += "&ads_game_id=" + std::to_string(ad.game_id);
    gets += "&ads_device_id=" + std::to_string(ad.device_id);
    gets += "&ads_video_id=" + std::to_string(ad.video_id);
  }
  RequestManager* backend = pgManager() ? pgManager()->requestManager() : nullptr;
  return backend ? backend->GetUrl("ads/" + action, gets) : std::string();
}

std::optional<AdJson> UtilsAds::JsonToObject(const std::string& str) {
  const nlohmann::json j = nlohmann::json::parse(str, nullptr, false);
  std::string error;
  if (j.is_discarded()) {
    error = "the answer is not JSON";
  } else if (!j.is_object() || !j.contains("data")) {
    error = "the answer has no \"data\" member";
  } else if (std::optional<AdJson> ad = AdJson::FromJson(j["data"], error)) {
    return ad;
  }
  engine::Log::warning("[CrossPromo] the backend's ad was not used: " + error);
  return std::nullopt;
}

void UtilsAds::RequestAd(OnComplete action) {
  if (pgConfig().gamePgId.empty()) return;
  RequestManager* backend = pgManager() ? pgManager()->requestManager() : nullptr;
  if (!backend) return;
  backend->SendGet(GetUrl("request"), [action = std::move(action)](const std::string* json) {
    if (!action) return;
    action(json ? JsonToObject(*json) : std::nullopt);
  });
}

void UtilsAds::DisplayAd() {
  if (RequestManager* backend = pgManager() ? pgManager()->requestManager() : nullptr) backend->SendGet(GetUrl("display"));
}

void UtilsAds::ClickAd() {
  if (RequestManager* backend = pgManager() ? pgManager()->requestManager() : nullptr) backend->SendGet(GetUrl("click"));
}
