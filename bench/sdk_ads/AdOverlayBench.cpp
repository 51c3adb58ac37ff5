#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/DrawList.h"
#include "engine/sdk/ads/AdSdk.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderSystem.h"

using namespace engine;

// A frame of the SDK with a banner and a full-screen ad up, at the window's size (540 x 1163):
// the SDK's frame step (timers, countdown, progress), the event system's hit test of the
// pointer over the overlay, and the overlay's draw into the frame's list.
namespace {

struct AdFrame {
  World world;
  Screen screen{540, 1163};
  InputSystem* input;
  EventSystem* events;
  AdSdk* sdk;
  DrawList list;
  UiRenderSystem ui{&list};

  explicit AdFrame(AdFormat format) {
    world.provide<Screen>(&screen);
    input = &world.addSystem<InputSystem>();
    events = &world.addSystem<EventSystem>(world);
    AdSdkSettings s;
    s.startLatency = 0.0f;
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
      s.behaviour(f).loadLatencyMin = s.behaviour(f).loadLatencyMax = 0.0f;
    }
    s.rewardedDuration = 1e6f;  // the countdown keeps running for the whole measurement
    sdk = &world.addSystem<AdSdk>(world, s);
    sdk->setSdkKey(std::string(86, 'k'));
    sdk->initialize();
    world.runFrame(1.0 / 60.0);
    sdk->createBanner("banner", BannerPosition::BottomCenter);
    sdk->loadInterstitial("inter");
    sdk->loadRewardedAd("reward");
    world.runFrame(1.0 / 60.0);
    world.runFrame(1.0 / 60.0);
    sdk->showBanner("banner");
    if (format == AdFormat::Rewarded) sdk->showRewardedAd("reward");
    else sdk->showInterstitial("inter");
    world.runFrame(1.0 / 60.0);
  }
};

void BM_AdOverlayFrame(benchmark::State& state, AdFormat format) {
  AdFrame f(format);
  float x = 100.0f;
  for (auto _ : state) {
    f.input->push({PointerEventType::Move, 0, {x, 600.0f}});
    x = x > 400.0f ? 100.0f : x + 1.0f;
    f.list.clear();
    f.world.runFrame(1.0 / 60.0);
    f.ui.draw(f.world, f.list);
    benchmark::DoNotOptimize(f.list.overlay().data());
  }
  state.counters["overlay_items"] = static_cast<double>(f.list.overlay().size());
}
BENCHMARK_CAPTURE(BM_AdOverlayFrame, interstitial, AdFormat::Interstitial);
BENCHMARK_CAPTURE(BM_AdOverlayFrame, rewarded, AdFormat::Rewarded);

}  // namespace
BENCHMARK_MAIN();
