/*
 * Turns the three cross-promotion actions into GET calls on the hub's backend client. Send()
 * builds the address in the kept `_url` through AppendUrl(), which puts "ads/" before the action
 * and adds the fields of the ad the box holds at that moment. Answers to "request" pass through
 * JsonToObject() to a callback or to the box; answers to "display" and "click" are not looked at.
 */
#include "services/ads/UtilsAds.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/net/UrlEncoding.h"
#include "services/ads/Ads.h"
#include "services/analytics/RequestManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGManager.h"

namespace {
// Room for a URL with the ad's fields, made once.
constexpr size_t kUrlRoom = 512;

// The ad's fields that the backend wants back in every call after the first.
void appendAdFields(std::string& out) {
  Ads* box = BaseManager::crossPromo();
  if (!box || !box->ad()) return;
  const AdJson& ad = *box->ad();
  // The longest long long takes 20 characters with its sign, so std::to_chars cannot run out of
  // room here. It writes no terminator, hence the append by pointer range.
  char digits[24];
  auto number = [&](std::string_view name, long long value) {
    out.append(name).append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  out += "&ads_game_key=";
  engine::appendPercentEncoded(out, ad.game_key);
  number("&ads_game_id=", ad.game_id);
  number("&ads_device_id=", ad.device_id);
  number("&ads_video_id=", ad.video_id);
}

RequestManager* backendOf(PGManager* hub) { return hub ? hub->requestManager() : nullptr; }
}  // namespace

void UtilsAds::awake() {
  BaseManager::awake();
  _url.reserve(kUrlRoom);
}

void UtilsAds::AppendUrl(std::string& out, std::string_view action) const {
  RequestManager* backend = backendOf(pgManager());
  if (!backend) return;
  constexpr std::string_view kPrefix = "ads/";
  // Actions of up to 60 characters are joined to the prefix on the stack, for example
  // "ads/request" with 11; longer ones take the allocating branch.
  char path[64];
  if (kPrefix.size() + action.size() > sizeof path) {
    backend->AppendUrl(out, std::string(kPrefix).append(action));
  } else {
    std::copy(action.begin(), action.end(), std::copy(kPrefix.begin(), kPrefix.end(), path));
    backend->AppendUrl(out, std::string_view(path, kPrefix.size() + action.size()));
  }
  appendAdFields(out);
}

std::string UtilsAds::GetUrl(const std::string& action) const {
  std::string url;
  AppendUrl(url, action);
  return url;
}

void UtilsAds::Send(std::string_view action, RequestManager::OnComplete done) {
  RequestManager* backend = backendOf(pgManager());
  // Without a backend `done` is dropped uncalled, so a requester gets no answer at all, not even
  // an empty one.
  if (!backend) return;
  // Clearing keeps the room reserved in awake(), so ordinary addresses are rebuilt without a new
  // allocation.
  _url.clear();
  AppendUrl(_url, action);
  backend->SendGet(_url, std::move(done));
}

std::optional<AdJson> UtilsAds::JsonToObject(const std::string& str) {
  // With exceptions turned off, bad input gives a discarded value instead of a throw. The "data"
  // test must come before `j["data"]`, because reading a missing key of a const object is
  // undefined.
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
  Send("request", [action = std::move(action)](const std::string* json) {
    if (!action) return;
    action(json ? JsonToObject(*json) : std::nullopt);
  });
}

void UtilsAds::RequestAd(Ads& box) {
  if (pgConfig().gamePgId.empty()) return;
  // Only the box's reference is carried, which fits in the callback without a heap block.
  Send("request", [ref = engine::Ref<Ads>(&box)](const std::string* json) {
    // The reference is tested when the answer arrives, since the box may have been destroyed while
    // the call was under way.
    if (ref) ref->OnAd(json ? JsonToObject(*json) : std::nullopt);
  });
}

void UtilsAds::DisplayAd() { Send("display", nullptr); }

void UtilsAds::ClickAd() { Send("click", nullptr); }
