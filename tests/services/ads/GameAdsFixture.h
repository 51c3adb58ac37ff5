/*
 * Boots the full game on its main scene and steps it by hand, 1/60 s at a time, so tests can
 * follow ads and menus without real waiting. start() has to come first, since the accessors reach
 * through the runtime and the scene it sets up. Taps go in through the input queue, as a player's
 * would.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "HubAdsFixture.h"
#include "app/Runtime.h"
#include "engine/input/InputSystem.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "services/ads/GdprManager.h"

namespace snipdrop::test {

/// The whole game headless on the real main scene, with the ad SDK's behaviour replaced.
struct GameAdsFixture : ::testing::Test {
  static constexpr double kFrame = 1.0 / 60.0;

  // Declared before the runtime, which is given a pointer to it, so it is destroyed later. A test
  // may fill it before start() to play a later launch.
  engine::MemoryPrefsStore prefs;
  std::unique_ptr<app::Runtime> runtime;

  void start(engine::AdSdkSettings settings = certainAds(), const std::function<void(PGManager&)>& tweak = {}) {
    app::RuntimeConfig config;
    config.assetsDir = assetsDir();
    config.prefs = &prefs;
    runtime = std::make_unique<app::Runtime>(config);
    // The settings go in before the scene loads, and `tweak` runs before the first frame.
    sdk().setSettings(std::move(settings));
    ASSERT_TRUE(runtime->loadScene("Scenes/Main"));
    if (tweak) tweak(*hub());
    seconds(0.6);
  }

  engine::World& world() { return runtime->world(); }
  engine::AdSdk& sdk() { return *engine::AdSdk::of(runtime->world()); }
  PGManager* hub() { return PGManager::instance.get(); }
  AdsManager& ads() { return *hub()->adsManager(); }
  GdprManager& gdpr() { return *hub()->gdprManager(); }
  Game* game() { return PGBehaviour::game(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->frame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  /// A finger taps the middle of a button or a toggle, through the input and the event system.
  void tap(engine::Component& b) {
    const glm::vec2 at = b.gameObject().getComponent<engine::RectTransform>()->screenRect().center();
    // Press and release fall in separate frames, so one tap costs two.
    runtime->input().push({engine::PointerEventType::Down, 0, at});
    frames(1);
    runtime->input().push({engine::PointerEventType::Up, 0, at});
    frames(1);
  }
  void closeAd() {
    // Gives up after 600 frames, 10 s of game time.
    for (int i = 0; i < 600 && !sdk().visibleCloseButton(); ++i) frames(1);
    ASSERT_NE(sdk().visibleCloseButton(), nullptr);
    tap(*sdk().visibleCloseButton());
  }
};

}  // namespace snipdrop::test
