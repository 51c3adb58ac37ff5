#pragma once

#include <functional>
#include <string>

namespace engine::sdk {

class SdkCallRecorder;

/// A local stand-in for a social-network SDK: initialised with an app id, it reports app
/// activations and says when the game is hidden and shown again. Section "social" of the
/// settings file may say {"init_fails": true} to see a failed start. Callbacks arrive on poll().
class SocialSdk {
 public:
  using InitCallback = std::function<void()>;
  using HideCallback = std::function<void(bool isGameShown)>;

  SocialSdk(std::string appId, SdkCallRecorder* recorder, const std::string& settingsPath);

  bool isInitialized() const { return initialized_; }
  /// Starts initialising; `onInit` is called on a later poll, `onHide` whenever the SDK covers or
  /// uncovers the game.
  void init(InitCallback onInit, HideCallback onHide);
  void activateApp();
  /// Whether the advertiser identifier may be collected (the player's ad consent).
  void setAdvertiserIdCollectionEnabled(bool enabled);
  /// The SDK's own screen covers the game (false) or is gone again (true).
  void notifyGameShown(bool shown);
  void poll();

  bool advertiserIdCollection() const { return advertiserIdCollection_; }

 private:
  void record(const char* call, const std::string& key = {}, bool value = false);

  std::string appId_;
  SdkCallRecorder* recorder_;
  bool initFails_ = false;
  bool initializing_ = false;
  bool initialized_ = false;
  bool advertiserIdCollection_ = true;
  InitCallback onInit_;
  HideCallback onHide_;
};

}  // namespace engine::sdk
