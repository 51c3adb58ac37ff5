#pragma once

#include "engine/sdk/attribution/SdkCallRecorder.h"
#include "services/analytics/AttributionEventLog.h"

namespace engine {
class World;
}

/// Writes the local SDKs' calls into an AttributionEventLog (events.jsonl), dated by the world's
/// wall clock: {"time", "event": "<sdk>.<call>", "params"}.
class SdkCallLog final : public engine::sdk::SdkCallRecorder {
 public:
  SdkCallLog(AttributionEventLog& log, const engine::World& world) : _log(log), _world(world) {}
  void recordCall(std::string_view call, const nlohmann::json& params) override;

 private:
  AttributionEventLog& _log;
  const engine::World& _world;
};

/// Where the local SDKs' settings file of this run is ("" when the run has no data folder).
std::string SdkSettingsPath(const engine::World& world);
/// The data folder of this run ("" when none).
std::string DataFolderOf(const engine::World& world);
