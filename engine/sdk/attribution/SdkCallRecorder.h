#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::sdk {

/// Where the local SDKs write down every call made to them (the service layer keeps the file).
class SdkCallRecorder {
 public:
  virtual ~SdkCallRecorder() = default;
  /// `call` as "<sdk>.<operation>", e.g. "tenjin.sendEvent"; `params` what was passed.
  virtual void recordCall(std::string_view call, const nlohmann::json& params) = 0;
};

/// The JSON object of the local SDKs' settings file at `path` (what their "servers" answer: the
/// deferred deeplink, the advertising identifier, whether the social SDK starts). A missing file
/// gives {}; a broken one logs one line naming it and gives {}.
nlohmann::json loadSdkSettings(const std::string& path);

}  // namespace engine::sdk
