// The service hub's cost in a steady frame: the frames of a world that holds the hub with its
// managers, and the service calls the screens and managers make every frame. Both report heap
// allocations per iteration ("allocs"), which must stay 0.
#include <benchmark/benchmark.h>

#include <memory>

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
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/SettingManager.h"
#include "tests/support/AllocationCounter.h"

namespace {

struct HubWorld {
  engine::MemoryPrefsStore prefs;
  engine::ManualWallClock clock{1'710'410'400'000};
  engine::ComponentRegistry registry;
  engine::ResourceFolder resources{SNIPDROP_ASSETS_DIR, registry};
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  PGManager* hub = nullptr;

  HubWorld() {
    engine::Log::setConsoleLevel(engine::LogLevel::Error);
    world->provide<engine::PrefsStore>(&prefs);
    world->provide<engine::WallClock>(&clock);
    world->provide<engine::ResourceFolder>(&resources);
    engine::GameObject& h = world->createDetached("PGManager");
    engine::Ref<PGManager> ref(&h.addComponent<PGManager>());
    world->createObject("PGDataManager", &h).addComponent<PGDataManager>();
    world->createObject("ABTestingManager", &h).addComponent<ABTestingManager>();
    world->createObject("MmpManager", &h).addComponent<MmpManager>();
    world->createObject("AdsManager", &h).addComponent<AdsManager>();
    world->createObject("NoInternetManager", &h).addComponent<NoInternetManager>();
    engine::GameObject& s = world->createObject("SettingManager", &h);
    s.setActive(false);
    s.addComponent<SettingManager>();
    world->attach(h, nullptr);
    hub = ref.get();
    // Past the first frames: starts, the sample drawn, caches filled.
    for (int i = 0; i < 10; ++i) world->runFrame(1.0 / 60.0);
    hub->abTestingManager()->IsPlayerSample("control");
  }
  ~HubWorld() { world->shutdown(); }
};

void BM_HubSteadyFrame(benchmark::State& state) {
  HubWorld w;
  const uint64_t before = allocationCount();
  for (auto _ : state) w.world->runFrame(1.0 / 60.0);
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HubSteadyFrame);

// What a frame asks of the services: the home screen's ad and network checks, the log switches,
// the store's switches that sound and vibration read, the hub's state and the A/B answer.
void BM_ServiceCallsPerFrame(benchmark::State& state) {
  HubWorld w;
  PGManager* hub = w.hub;
  const std::string control = "control";
  const uint64_t before = allocationCount();
  for (auto _ : state) {
    bool visible = hub->adsManager() && hub->adsManager()->IsInterstitialOrRewardedVisible();
    if (!visible && hub->noInternetManager()) hub->noInternetManager()->CheckInternet();
    bool logs = hub->pgConfig.HasLog(PGLogCategories::LDResourceLoad);
    PGDataManager* store = hub->dataManager();
    bool on = store->GetSoundEffect() && store->GetSoundMusic() && store->GetVibration() && store->GetGdprAds();
    bool started = hub->HasGameStarted();
    bool sample = hub->abTestingManager()->IsPlayerSample(control);
    benchmark::DoNotOptimize(visible);
    benchmark::DoNotOptimize(logs);
    benchmark::DoNotOptimize(on);
    benchmark::DoNotOptimize(started);
    benchmark::DoNotOptimize(sample);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServiceCallsPerFrame);

}  // namespace

BENCHMARK_MAIN();
