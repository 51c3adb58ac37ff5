/*
 * Starts one measurement SDK instance from the configured app token and passes it the player's
 * consent, first the stored answer and then each later change.
 */
#include "services/analytics/AdjustManager.h"

#include "engine/core/Log.h"
#include "services/hub/PGConfig.h"

void AdjustManager::Init() {
  const std::string& token = pgConfig().MmpAdjustAppToken;
  if (token.empty()) {
    engine::Log::warning("[ADJUST] you active adjust but you forget the AppToken");
    return;
  }
  if (_sdk) return;
  _sdk = std::make_unique<engine::sdk::MeasurementSdk>(Recorder());
  engine::sdk::MeasurementSdk::Config config;
  config.appToken = token;
  config.environment = engine::sdk::MeasurementSdk::Environment::Production;
  config.allowSuppressLogLevel = true;
  config.logLevel = engine::sdk::MeasurementSdk::LogLevel::Suppress;
  // Consent is sent only after a successful start; SetConsent() keeps the same rule by testing
  // started().
  if (!_sdk->start(config)) return;
  _sdk->trackMeasurementConsent(StoredConsent());
}

void AdjustManager::SetConsent(bool consent) {
  if (_sdk && _sdk->started()) _sdk->trackMeasurementConsent(consent);
}
