/*
 * Links the service hub to the attribution SDK. Init creates the SDK object, applies the stored
 * consent, connects, asks for the deferred deeplink and subscribes to paid ads; update then polls
 * the SDK. The deeplink answer fills the shared tenjinData record, and a paid ad becomes an
 * impression record that is reported as revenue. Without an SDK object, events, consent changes
 * and revenue are dropped.
 */
#include "services/analytics/TenjinManager.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/JsonText.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/AdSdk.h"
#include "services/analytics/SdkCallLog.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"

void TenjinManager::Init() {
  // Init also runs on each resume, so an existing SDK object ends it here; otherwise the app would
  // connect and add its ad listeners again. After a null from getInstance the next resume tries
  // once more.
  if (_tenjin) return;
  _tenjin = engine::sdk::AttributionSdk::getInstance(apiKey, Recorder(), SdkSettingsPath(world()));
  if (!_tenjin) return;
  // The stored answer holds before anything is sent.
  if (StoredConsent()) _tenjin->optIn();
  else _tenjin->optOut();
  _tenjin->connect();
  _tenjin->getDeferredDeeplink([this](const std::map<std::string, std::string>& data) { DeferredDeeplinkCallback(data); });
  _tenjin->subscribeAppLovinImpressions();
  SubscribeToAdRevenue();
}

void TenjinManager::SubscribeToAdRevenue() {
  engine::AdSdk* ads = engine::AdSdk::of(world());
  if (!ads) return;
  for (const engine::AdFormat format : {engine::AdFormat::Banner, engine::AdFormat::Interstitial, engine::AdFormat::Rewarded}) {
    ads->events(format).revenuePaid.addListener(this, &TenjinManager::OnAdRevenuePaid);
  }
}

void TenjinManager::OnAdRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo) {
  static const std::string noCountry;
  const engine::AdSdk* ads = engine::AdSdk::of(world());
  // Without a mediation SDK the country goes out as an empty text.
  FillImpression(_impression, adUnitId, adInfo, ads ? ads->sdkConfiguration().countryCode : noCountry);
  OnImpressionRevenue(_impression);
}

void TenjinManager::FillImpression(nlohmann::json& out, const std::string& adUnitId, const engine::AdInfo& adInfo,
                                   const std::string& countryCode) {
  // The table holds pointers, so the texts are not copied into it. The unit id passed to the
  // listener stands in when the ad record carries none.
  const std::pair<std::string_view, const std::string*> texts[] = {
      {"ad_unit_id", adInfo.adUnitIdentifier.empty() ? &adUnitId : &adInfo.adUnitIdentifier},
      {"format", &adInfo.format},
      {"network_name", &adInfo.networkName},
      {"network_placement", &adInfo.networkPlacement},
      {"placement", &adInfo.placement},
      {"creative_id", &adInfo.creativeIdentifier},
      {"country_code", &countryCode}};
  for (const auto& [key, text] : texts) engine::setJsonText(engine::jsonMember(out, key), *text);
  engine::jsonMember(out, "revenue") = adInfo.revenue;
}

void TenjinManager::SendEvent(const std::string& eventName) {
  if (_tenjin) _tenjin->sendEvent(eventName);
}

void TenjinManager::SetConsent(bool consent) {
  // A change made before Init is dropped here; Init applies StoredConsent() itself.
  if (!_tenjin) return;
  if (consent) _tenjin->optIn();
  else _tenjin->optOut();
}

void TenjinManager::OnImpressionRevenue(const nlohmann::json& impression) {
  if (_tenjin) _tenjin->reportAdRevenue(impression);
}

void TenjinManager::update() {
  if (_tenjin) _tenjin->poll();
}

void TenjinManager::onApplicationPause(bool paused) {
  if (!paused) Init();
}

void TenjinManager::DeferredDeeplinkCallback(const std::map<std::string, std::string>& data) {
  TenjinData& d = *tenjinData;
  // Set for an empty answer too: it tells that the callback ran, not that it brought values.
  d.is_init = true;
  const std::pair<const char*, NullableString*> texts[] = {
      {"advertising_id", &d.advertising_id}, {"ad_network", &d.ad_network},   {"campaign_id", &d.campaign_id},
      {"campaign_name", &d.campaign_name},   {"site_id", &d.site_id},         {"referrer", &d.referrer},
      {"deferred_deeplink_url", &d.deferred_deeplink_url}};
  for (const auto& [key, member] : texts) {
    // A key missing from the answer leaves its member as it was.
    if (const auto it = data.find(key); it != data.end()) *member = it->second;
  }
  // Case is ignored, so "True" counts as true, while "1" gives false. A missing key keeps the
  // member's value. The unsigned char parameter keeps tolower defined for bytes above 127.
  auto flag = [&](const char* key, bool& member) {
    const auto it = data.find(key);
    if (it == data.end()) return;
    std::string v = it->second;
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    member = v == "true";
  };
  flag("clicked_tenjin_link", d.clicked_tenjin_link);
  flag("is_first_session", d.is_first_session);
}

// Thresholds are tested from the highest down and the first match wins: 12 fails 15, passes 10 and
// gives 3. Zero and negative counts give 0.
int TenjinManager::InterBucket(int n) {
  if (n >= 50) return 7;
  if (n >= 25) return 6;
  if (n >= 20) return 5;
  if (n >= 15) return 4;
  if (n >= 10) return 3;
  if (n >= 5) return 2;
  if (n >= 1) return 1;
  return 0;
}

// The results are steps 0 to 7 times 8, which leaves the low three bits free for InterBucket: 7
// rewarded videos give 32, and with an inter bucket of 3 the sum is 35.
int TenjinManager::RewardBucket(int n) {
  if (n >= 20) return 56;
  if (n >= 15) return 48;
  if (n >= 10) return 40;
  if (n >= 5) return 32;
  if (n >= 3) return 24;
  if (n == 2) return 16;
  if (n == 1) return 8;
  return 0;
}

int TenjinManager::GetInters() const {
  const PGDataManager* store = pgManager() ? pgManager()->dataManager() : nullptr;
  // Without a hub or its data manager the count is taken as 0.
  return InterBucket(store ? store->GetInterstitialsNb() : 0);
}

int TenjinManager::GetRewards() const {
  const PGDataManager* store = pgManager() ? pgManager()->dataManager() : nullptr;
  return RewardBucket(store ? store->GetRewardedsNb() : 0);
}
