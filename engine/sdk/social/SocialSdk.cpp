/*
 * Imitates a social-network SDK: each call is noted through the recorder when there is one, and
 * the outcome of starting up is decided locally. init() only stores the callbacks and raises a
 * flag; the next poll() settles the result and calls back. Further polls do nothing until init()
 * is called again.
 */
#include "engine/sdk/social/SocialSdk.h"

#include "engine/sdk/attribution/SdkCallRecorder.h"

namespace engine::sdk {

SocialSdk::SocialSdk(std::string appId, SdkCallRecorder* recorder, const std::string& settingsPath)
    : appId_(std::move(appId)), recorder_(recorder) {
  const nlohmann::json s = loadSdkSettings(settingsPath).value("social", nlohmann::json::object());
  initFails_ = s.is_object() && s.value("init_fails", false);
}

void SocialSdk::record(const char* call, const std::string& key, bool value) {
  if (!recorder_) return;
  nlohmann::json params = nlohmann::json::object();
  if (!key.empty()) params[key] = value;
  recorder_->recordCall(std::string("social.") + call, params);
}

void SocialSdk::init(InitCallback onInit, HideCallback onHide) {
  record("init");
  onInit_ = std::move(onInit);
  onHide_ = std::move(onHide);
  initializing_ = true;
}

void SocialSdk::activateApp() { record("activateApp", "sent", initialized_); }

void SocialSdk::setAdvertiserIdCollectionEnabled(bool enabled) {
  advertiserIdCollection_ = enabled;
  record("setAdvertiserIdCollectionEnabled", "enabled", enabled);
}

void SocialSdk::notifyGameShown(bool shown) {
  if (onHide_) onHide_(shown);
}

void SocialSdk::poll() {
  if (!initializing_) return;
  initializing_ = false;
  // An empty app id fails just like the configured failure. onInit_ runs in both cases, so its
  // receiver has to ask isInitialized() for the result.
  initialized_ = !initFails_ && !appId_.empty();
  record("initComplete", "initialized", initialized_);
  if (onInit_) onInit_();
}

}  // namespace engine::sdk
