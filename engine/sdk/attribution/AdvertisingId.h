#pragma once

#include <functional>
#include <string>

namespace engine::sdk {

/// Name of the local SDKs' settings file in the data folder.
inline constexpr const char* kSdkSettingsFile = "sdk-settings.json";

/// The platform's answer to "which advertising identifier does this device have", asked without
/// blocking and answered on the first poll() after it. The identifier is the settings file's
/// "advertising_id" when it has one ("" there means the player limits ad tracking: the answer is
/// "" with tracking off); otherwise one made for this install and kept in `idFile`.
class AdvertisingIdQuery {
 public:
  using Answer = std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

  AdvertisingIdQuery(std::string settingsPath, std::string idFile, Answer answer);
  /// Delivers the answer once; later calls do nothing.
  void poll();
  bool answered() const { return answered_; }

 private:
  std::string settingsPath_;
  std::string idFile_;
  Answer answer_;
  bool answered_ = false;
};

}  // namespace engine::sdk
