#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::sdk {

class SdkCallRecorder;

/// A local stand-in for a mobile measurement SDK with deferred deeplinks: an instance per API
/// key, connect, events, ad-revenue reports, opt-in/opt-out. Its "server" is the settings file:
/// section "tenjin" key "deferred_deeplink" (an object of strings) is the attribution answer,
/// delivered on the first poll after it was asked for; without one an organic install is
/// answered. Every call is recorded. Opted out, it sends nothing (the calls are still recorded,
/// marked "sent": false).
class AttributionSdk {
 public:
  using DeeplinkCallback = std::function<void(const std::map<std::string, std::string>&)>;

  /// The instance for `apiKey`; empty (and one log line) when the key is not 32 upper-case
  /// letters and digits, as the real SDK refuses such keys.
  static std::unique_ptr<AttributionSdk> getInstance(const std::string& apiKey, SdkCallRecorder* recorder,
                                                     const std::string& settingsPath);

  void connect();
  void getDeferredDeeplink(DeeplinkCallback callback);
  /// From now on the ad-mediation SDK's impression revenue is reported (see reportAdRevenue).
  void subscribeAppLovinImpressions();
  /// An impression's revenue, as the subscription receives it.
  void reportAdRevenue(const nlohmann::json& impression);
  /// An impression record of the ad-mediation SDK with every field present (texts empty, with
  /// room reserved; revenue 0): the shape reportAdRevenue receives, ready to be refilled.
  static nlohmann::json blankImpression();
  void sendEvent(const std::string& name);
  void optIn();
  void optOut();

  /// Delivers answers that have arrived (on the frame thread).
  void poll();

  bool connected() const { return connected_; }
  bool optedOut() const { return optedOut_; }
  bool subscribedToRevenue() const { return subscribed_; }
  const std::string& apiKey() const { return apiKey_; }

 private:
  AttributionSdk(std::string apiKey, SdkCallRecorder* recorder, nlohmann::json settings);
  AttributionSdk(const AttributionSdk&) = delete;
  AttributionSdk& operator=(const AttributionSdk&) = delete;
  void record(const char* call);
  void record(const char* call, const nlohmann::json& params);

  std::string apiKey_;
  SdkCallRecorder* recorder_;
  nlohmann::json settings_;
  DeeplinkCallback pending_;
  /// "tenjin.<call>" and the parameters of the calls made in play, refilled for each call.
  std::string callName_;
  nlohmann::json adRevenueParams_ = {{"impression", blankImpression()}, {"sent", false}};
  nlohmann::json sendEventParams_ = {{"name", ""}, {"sent", false}};
  bool connected_ = false;
  bool optedOut_ = false;
  bool subscribed_ = false;
};

/// A local stand-in for a second measurement SDK started from an app token, production or
/// sandbox environment and a log level. Every call is recorded.
class MeasurementSdk {
 public:
  enum class Environment { Sandbox, Production };
  enum class LogLevel { Verbose, Info, Warn, Error, Suppress };
  struct Config {
    std::string appToken;
    Environment environment = Environment::Sandbox;
    bool allowSuppressLogLevel = false;
    LogLevel logLevel = LogLevel::Info;
  };

  explicit MeasurementSdk(SdkCallRecorder* recorder) : recorder_(recorder) {}
  /// Starts once; a token that is not 12 lower-case letters and digits is refused (false, logged).
  bool start(const Config& config);
  void trackEvent(const std::string& token);
  void trackMeasurementConsent(bool consent);
  bool started() const { return started_; }
  bool consent() const { return consent_; }

 private:
  SdkCallRecorder* recorder_;
  bool started_ = false;
  bool consent_ = true;
};

}  // namespace engine::sdk
