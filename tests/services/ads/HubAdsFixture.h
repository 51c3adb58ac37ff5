#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/EngineRegistration.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/sdk/ads/AdSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/Registration.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "engine/sdk/rate/RateBox.h"
#include "services/media/RateManager.h"
#include "services/media/SoundManager.h"

namespace snipdrop::test {

inline std::string assetsDir() {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  return std::string(src ? src : ".") + "/assets";
}

/// Fast and certain ad behaviour: the SDK starts after 0.1 s and every load fills after 0.1 s.
inline engine::AdSdkSettings certainAds() {
  engine::AdSdkSettings s;
  s.startLatency = 0.1f;
  s.consentDialogState = engine::ConsentDialogState::DoesNotApply;
  s.countryCode = "FR";
  s.adUnits = {{"snipdrop-interstitial", engine::AdFormat::Interstitial},
               {"snipdrop-rewarded", engine::AdFormat::Rewarded},
               {"snipdrop-banner", engine::AdFormat::Banner}};
  for (engine::AdFormat f : {engine::AdFormat::Banner, engine::AdFormat::Interstitial, engine::AdFormat::Rewarded}) {
    engine::AdFormatBehaviour& b = s.behaviour(f);
    b.loadLatencyMin = b.loadLatencyMax = 0.1f;
    b.fillRate = 1.0f;
  }
  return s;
}

/// The hub with the store, analytics, the rating box, the music control and the ad controller
/// as its children, on a world with the ad SDK and the interface's input; the configuration is
/// the shipped one, changed by `tweak` before the SDK starts.
struct HubAdsFixture : ::testing::Test {
  static constexpr double kFrame = 1.0 / 60.0;

  engine::ComponentRegistry registry;
  engine::ResourceFolder resources{registry};
  engine::MemoryPrefsStore prefs;
  engine::Screen screen;
  std::unique_ptr<engine::World> world;
  engine::InputSystem* input = nullptr;
  engine::AdSdk* sdk = nullptr;
  PGManager* hub = nullptr;
  AdsManager* ads = nullptr;
  AnalyticsManager* analytics = nullptr;
  RateManager* rate = nullptr;
  SoundManager* sound = nullptr;
  PGDataManager* store = nullptr;

  void build(engine::AdSdkSettings settings = certainAds(), const std::function<void(PGConfig&)>& tweak = {},
             const std::function<void(AdsManager&)> beforeStart = {}) {
    app::registerEngineComponents(registry);
    registerGameComponents(registry);
    resources.setRoot(assetsDir());
    world = std::make_unique<engine::World>();
    world->provide<engine::PrefsStore>(&prefs);
    world->provide<engine::Screen>(&screen);
    world->provide<engine::ResourceFolder>(&resources);
    input = &world->addSystem<engine::InputSystem>();
    world->addSystem<engine::EventSystem>(*world);
    sdk = &world->addSystem<engine::AdSdk>(*world, std::move(settings));
    engine::GameObject& root = world->createDetached("PGManager");
    hub = &root.addComponent<PGManager>();
    store = &world->createObject("PGDataManager", &root).addComponent<PGDataManager>();
    analytics = &world->createObject("AnalyticsManager", &root).addComponent<AnalyticsManager>();
    engine::GameObject& rateObject = world->createObject("RateManager", &root);
    rate = &rateObject.addComponent<RateManager>();
    // The rate package with a bare dialog: enough for the rating box to be up or not.
    engine::GameObject& rateBoxObject = world->createObject("RateBox", &rateObject);
    engine::GameObject& rateDialog = world->createObject("Dialog", &rateBoxObject);
    rateDialog.setActive(false);
    rateBoxObject.addComponent<engine::RateBox>().dialog = engine::Ref<engine::GameObject>(&rateDialog);
    sound = &world->createObject("SoundManager", &root).addComponent<SoundManager>();
    ads = &world->createObject("AdsManager", &root).addComponent<AdsManager>();
    world->attach(root, nullptr);
    if (tweak) tweak(hub->pgConfig);
    if (beforeStart) beforeStart(*ads);
    seconds(0.3);  // started, and one ad of each format loaded
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->runFrame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  /// A finger taps the middle of a button.
  void tap(engine::Button& b) {
    const glm::vec2 at = b.gameObject().getComponent<engine::RectTransform>()->screenRect().center();
    input->push({engine::PointerEventType::Down, 0, at});
    frames(1);
    input->push({engine::PointerEventType::Up, 0, at});
    frames(1);
  }
  /// Waits for the full-screen ad's close button and taps it.
  void closeAd() {
    for (int i = 0; i < 600 && !sdk->visibleCloseButton(); ++i) frames(1);
    ASSERT_NE(sdk->visibleCloseButton(), nullptr);
    tap(*sdk->visibleCloseButton());
  }
  int event(const std::string& name) const {
    auto it = analytics->GetSession().events.find(name);
    return it == analytics->GetSession().events.end() ? 0 : it->second;
  }
};

}  // namespace snipdrop::test
