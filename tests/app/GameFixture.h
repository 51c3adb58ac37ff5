#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "game/levels/Map.h"
#include "game/mechanics/MovablePin.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"

namespace snipdrop::test {

/// The whole game headless on the injectable clock: the real main scene and level templates.
class GameFixture : public ::testing::Test {
 protected:
  static std::string assetsDir() {
    const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
    return std::string(src ? src : ".") + "/assets";
  }

  void start(int level = 1) {
    store->setInt("LEVEL1", level);
    app::RuntimeConfig config;
    config.assetsDir = assetsDir();
    config.prefs = store;
    runtime = std::make_unique<app::Runtime>(config);
    ASSERT_TRUE(runtime->loadScene("Scenes/Main"));
    frames(2);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->frame(1.0 / 60.0);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  Game* game() const { return PGBehaviour::game(); }
  Player* player() const { return PGBehaviour::player(); }

  engine::MemoryPrefsStore prefs;
  /// The store the game plays with: `prefs` unless a test gives another before start().
  engine::PrefsStore* store = &prefs;
  std::unique_ptr<app::Runtime> runtime;
};

}  // namespace snipdrop::test
