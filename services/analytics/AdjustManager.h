#pragma once

#include <memory>

#include "engine/sdk/attribution/AttributionSdk.h"
#include "services/analytics/MmpBaseManager.h"

/// Adapter of the measurement SDK started from an app token (MmpAdjust, MmpAdjustAppToken).
/// Events are not forwarded to it; the player's consent is.
class AdjustManager : public MmpBaseManager {
 public:
  void Init() override;
  void SetConsent(bool consent) override;

  const engine::sdk::MeasurementSdk* sdk() const { return _sdk.get(); }

 private:
  std::unique_ptr<engine::sdk::MeasurementSdk> _sdk;
};
