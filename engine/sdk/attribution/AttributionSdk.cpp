/*
 * Simulates two measurement SDKs locally: calls change a few flags and go to the recorder with
 * their parameters. In AttributionSdk, getInstance() checks the key and reads the settings once,
 * and getDeferredDeeplink() parks a callback that the next poll() answers from those settings.
 * Opting out changes only the recorded "sent" value, while revenue reports are dropped until the
 * subscription is made. MeasurementSdk keeps its own started and consent flags in the same way.
 */
#include "engine/sdk/attribution/AttributionSdk.h"

#include "engine/assets/JsonText.h"
#include "engine/core/Log.h"
#include "engine/sdk/attribution/SdkCallRecorder.h"

namespace engine::sdk {

namespace {
// The length is compared first, so an empty or cut string fails before a character is tested.
bool allOf(const std::string& s, size_t size, bool (*ok)(char)) {
  if (s.size() != size) return false;
  for (const char c : s) {
    if (!ok(c)) return false;
  }
  return true;
}
bool upperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool lowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
}  // namespace

std::unique_ptr<AttributionSdk> AttributionSdk::getInstance(const std::string& apiKey, SdkCallRecorder* recorder,
                                                            const std::string& settingsPath) {
  if (!allOf(apiKey, 32, &upperOrDigit)) {
    Log::error("[Tenjin] the API key should be 32 upper-case letters and digits; the SDK is not started");
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<AttributionSdk> sdk(new AttributionSdk(apiKey, recorder, loadSdkSettings(settingsPath)));
  sdk->record("getInstance");
  return sdk;
}

AttributionSdk::AttributionSdk(std::string apiKey, SdkCallRecorder* recorder, nlohmann::json settings)
    : apiKey_(std::move(apiKey)), recorder_(recorder), settings_(std::move(settings)) {
  // The longest name built here has 35 characters, prefix included, so assign and append stay
  // within this buffer.
  callName_.reserve(48);
  jsonMember(sendEventParams_, "name").get_ref<std::string&>().reserve(64);
}

nlohmann::json AttributionSdk::blankImpression() {
  nlohmann::json impression = nlohmann::json::object();
  for (const char* text : {"ad_unit_id", "format", "network_name", "network_placement", "placement", "creative_id",
                           "country_code"}) {
    std::string room;
    room.reserve(64);
    impression[text] = std::move(room);
  }
  impression["revenue"] = 0.0;
  return impression;
}

void AttributionSdk::record(const char* call) {
  // One shared empty object, so calls without parameters build no JSON of their own.
  static const nlohmann::json noParams = nlohmann::json::object();
  record(call, noParams);
}

void AttributionSdk::record(const char* call, const nlohmann::json& params) {
  if (!recorder_) return;
  callName_.assign("tenjin.").append(call);
  recorder_->recordCall(callName_, params);
}

void AttributionSdk::connect() {
  connected_ = true;
  record("connect", {{"sent", !optedOut_}});
}

void AttributionSdk::getDeferredDeeplink(DeeplinkCallback callback) {
  record("getDeferredDeeplink");
  // A second request before poll() replaces the first callback, which is then never called.
  pending_ = std::move(callback);
}

void AttributionSdk::subscribeAppLovinImpressions() {
  subscribed_ = true;
  record("subscribeAppLovinImpressions");
}

void AttributionSdk::reportAdRevenue(const nlohmann::json& impression) {
  // Before the subscription a report leaves no trace, not even a recorded call.
  if (!subscribed_) return;
  assignJsonInPlace(jsonMember(adRevenueParams_, "impression"), impression);
  jsonMember(adRevenueParams_, "sent") = !optedOut_;
  record("adRevenue", adRevenueParams_);
}

void AttributionSdk::sendEvent(const std::string& name) {
  setJsonText(jsonMember(sendEventParams_, "name"), name);
  jsonMember(sendEventParams_, "sent") = !optedOut_;
  record("sendEvent", sendEventParams_);
}

void AttributionSdk::optIn() {
  optedOut_ = false;
  record("optIn");
}

void AttributionSdk::optOut() {
  optedOut_ = true;
  record("optOut");
}

void AttributionSdk::poll() {
  if (!pending_) return;
  // Moved out and cleared before it is called, so a callback that asks again leaves its new
  // request for the next poll() instead of having it wiped.
  DeeplinkCallback callback = std::move(pending_);
  pending_ = nullptr;
  std::map<std::string, std::string> answer;
  // value() throws on anything but an object, which loadSdkSettings() rules out. A "tenjin" entry
  // of another kind is harmless too: find() on it gives end(), and the organic answer follows.
  const nlohmann::json section = settings_.value("tenjin", nlohmann::json::object());
  const auto it = section.find("deferred_deeplink");
  if (it != section.end() && it->is_object()) {
    for (const auto& [k, v] : it->items()) {
      // Values are flattened to text: true becomes "true" and 42 becomes "42", while nulls, arrays
      // and nested objects are skipped. An empty object therefore gives an empty answer, not the
      // organic one.
      if (v.is_string()) answer[k] = v.get<std::string>();
      else if (v.is_boolean()) answer[k] = v.get<bool>() ? "true" : "false";
      else if (v.is_number()) answer[k] = v.dump();
    }
  } else {
    answer = {{"ad_network", "organic"}, {"clicked_tenjin_link", "false"}, {"is_first_session", "true"}};
  }
  nlohmann::json shown = answer;
  // Recorded before the callback runs, so the answer stands ahead of whatever calls the callback
  // makes.
  record("deferredDeeplinkAnswer", {{"data", shown}});
  callback(answer);
}

// Only success is remembered: after a refused token a later call with a good one can still start.
// Once started, further calls return true without looking at the config or being recorded.
bool MeasurementSdk::start(const Config& config) {
  if (started_) return true;
  if (!allOf(config.appToken, 12, &lowerOrDigit)) {
    Log::error("[Adjust] the app token should be 12 lower-case letters and digits; the SDK is not started");
    if (recorder_) recorder_->recordCall("adjust.start", {{"started", false}});
    return false;
  }
  started_ = true;
  if (recorder_) {
    recorder_->recordCall("adjust.start",
                          {{"started", true},
                           {"environment", config.environment == Environment::Production ? "production" : "sandbox"},
                           {"log_level", config.logLevel == LogLevel::Suppress ? "suppress" : "other"}});
  }
  return true;
}

void MeasurementSdk::trackEvent(const std::string& token) {
  // Consent is on by default, so before start() it is the started flag that makes "sent" false.
  if (recorder_) recorder_->recordCall("adjust.trackEvent", {{"token", token}, {"sent", started_ && consent_}});
}

void MeasurementSdk::trackMeasurementConsent(bool consent) {
  consent_ = consent;
  if (recorder_) recorder_->recordCall("adjust.trackMeasurementConsent", {{"consent", consent}});
}

}  // namespace engine::sdk
