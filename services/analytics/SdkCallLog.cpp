/*
 * Dates each recorded SDK call by the world's wall clock on its way into the event log, and
 * derives this run's file locations from the PGDataFolder service.
 */
#include "services/analytics/SdkCallLog.h"

#include "engine/core/World.h"
#include "engine/platform/WallClock.h"
#include "engine/sdk/attribution/AdvertisingId.h"
#include "services/hub/PGDataFolder.h"

void SdkCallLog::recordCall(std::string_view call, const nlohmann::json& params) {
  _log.Append(engine::WallClock::of(_world).nowUnixMs(), call, params);
}

std::string DataFolderOf(const engine::World& world) {
  const PGDataFolder* folder = world.service<PGDataFolder>();
  return folder ? folder->path : std::string();
}

std::string SdkSettingsPath(const engine::World& world) {
  const std::string dir = DataFolderOf(world);
  // Joining an empty folder would give "/" plus the file name, a path at the filesystem root.
  return dir.empty() ? std::string() : dir + "/" + engine::sdk::kSdkSettingsFile;
}
