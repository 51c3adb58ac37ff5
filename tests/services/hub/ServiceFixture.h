#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/WallClock.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/MmpManager.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/PGDataFolder.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/hub/UtcDate.h"
#include "services/media/NoInternetManager.h"
#include "services/media/SettingManager.h"
#include "tests/game/GameTestSupport.h"

namespace snipdrop::test {

/// A folder for one test, removed afterwards.
using TempDir = TempResources;

/// Milliseconds since 1970 of a UTC day and hour.
inline int64_t utcMs(int year, int month, int day, int hour = 12) {
  return UtcDate{year, month, day}.DaysSinceEpoch() * 86'400'000 + int64_t(hour) * 3'600'000;
}

/// Which managers a launch puts under the hub.
struct HubLayout {
  bool store = true;
  bool abTesting = true;
  bool mmp = true;
  bool ads = true;  ///< the ad controller starts the attribution manager when the game has ad units
  bool media = true;
};

/// Launches of the service layer one after the other on one persistent store and one data
/// folder, each on a fresh world, at dates the test sets on an injected wall clock.
class ServiceLaunches : public ::testing::Test {
 protected:
  ServiceLaunches() {
    // An ad unit, so the ad controller starts the attribution adapters; everything else default.
    writeConfig({{"AndroidInterstitial", "test-interstitial"}});
  }
  ~ServiceLaunches() override { quit(); }

  /// Writes the configuration asset: the default record with `fields` replaced.
  void writeConfig(const nlohmann::json& fields) {
    nlohmann::json record = PGConfig{}.ToJson();
    for (const auto& [key, value] : fields.items()) record[key] = value;
    assets.write("Config/PGConfigData.json", record.dump(1));
  }

  /// Quits the running launch (if any) and starts a new one at `unixMs`.
  PGManager* launch(int64_t unixMs, const HubLayout& layout = {}) {
    quit();
    clock.set(unixMs);
    resources = std::make_unique<engine::ResourceFolder>(assets.root(), registry);
    world = std::make_unique<engine::World>();
    world->provide<engine::PrefsStore>(&prefs);
    world->provide<engine::WallClock>(&clock);
    world->provide<engine::ResourceFolder>(resources.get());
    world->provide<PGDataFolder>(&folder);
    engine::GameObject& h = world->createDetached("PGManager");
    PGManager& created = h.addComponent<PGManager>();
    if (layout.store) world->createObject("PGDataManager", &h).addComponent<PGDataManager>();
    if (layout.abTesting) world->createObject("ABTestingManager", &h).addComponent<ABTestingManager>();
    if (layout.mmp) world->createObject("MmpManager", &h).addComponent<MmpManager>();
    if (layout.ads) world->createObject("AdsManager", &h).addComponent<AdsManager>();
    if (layout.media) {
      world->createObject("NoInternetManager", &h).addComponent<NoInternetManager>();
      engine::GameObject& s = world->createObject("SettingManager", &h);
      s.setActive(false);
      s.addComponent<SettingManager>();
    }
    engine::Ref<PGManager> ref(&created);
    world->attach(h, nullptr);
    hub = ref.get();
    return hub;
  }
  PGManager* launchOn(int year, int month, int day, const HubLayout& layout = {}) {
    return launch(utcMs(year, month, day), layout);
  }

  void quit() {
    if (!world) return;
    world->shutdown();
    world.reset();
    hub = nullptr;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->runFrame(1.0 / 60.0);
  }

  /// The event names in events.jsonl, in the order they were written.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    std::ifstream in(folder.path + "/events.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      out.push_back(j.is_object() ? j.value("event", "?") : "<not JSON: " + line + ">");
    }
    return out;
  }

  PGDataManager* store() const { return hub ? hub->dataManager() : nullptr; }

  TempDir assets;
  TempDir data;
  PGDataFolder folder{data.root().string()};
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceFolder> resources;
  engine::MemoryPrefsStore prefs;
  engine::ManualWallClock clock;
  engine::LogCapture log;
  std::unique_ptr<engine::World> world;
  PGManager* hub = nullptr;
};

}  // namespace snipdrop::test
