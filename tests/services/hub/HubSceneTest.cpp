// The service hub inside the real main scene: what the packaged scene and configuration give.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ServiceFixture.h"
#include "app/Runtime.h"
#include "game/levels/DataManager.h"
#include "game/session/Game.h"
#include "services/hub/BuildKind.h"

namespace snipdrop::test {
namespace {

using Events = std::vector<std::string>;

class HubSceneTest : public ::testing::Test {
 protected:
  ~HubSceneTest() override { quit(); }

  void launch(int64_t unixMs) {
    quit();
    clock.set(unixMs);
    app::RuntimeConfig config;
    const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
    config.assetsDir = std::string(src ? src : ".") + "/assets";
    config.prefs = &prefs;
    runtime = std::make_unique<app::Runtime>(config);
    runtime->world().provide<engine::WallClock>(&clock);
    runtime->world().provide<PGDataFolder>(&folder);
    ASSERT_TRUE(runtime->loadScene("Scenes/Main"));
    frames(2);
  }
  void quit() {
    if (!runtime) return;
    runtime->shutdown();
    runtime.reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->frame(1.0 / 60.0);
  }
  /// One game from Home: Playing, then a win or a loss, then back Home.
  void playOne(bool win) {
    Game* game = PGBehaviour::game();
    game->setState(Game::States::Playing);
    frames(2);
    if (win) game->Win(); else game->Lose();
    frames(2);
    game->setState(Game::States::Home);
    frames(2);
  }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    std::ifstream in(folder.path + "/events.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line).value("event", ""));
    return out;
  }

  TempDir data;
  PGDataFolder folder{data.root().string()};
  engine::MemoryPrefsStore prefs;
  engine::ManualWallClock clock;
  engine::LogCapture log;
  std::unique_ptr<app::Runtime> runtime;
};

TEST_F(HubSceneTest, TheSceneHoldsTheHubWithItsManagersAndTheShippedConfiguration) {
  launch(utcMs(2024, 3, 14));
  PGManager* hub = PGManager::instance.get();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(PGBehaviour::pgManager(), hub);
  EXPECT_NE(hub->dataManager(), nullptr);
  EXPECT_NE(hub->abTestingManager(), nullptr);
  EXPECT_NE(hub->mmpManager(), nullptr);
  EXPECT_NE(hub->adsManager(), nullptr);
  EXPECT_TRUE(hub->mmpManager()->IsInit()) << "the ad controller started the attribution manager";
  EXPECT_TRUE(hub->pgConfig.SoundMusic);
  EXPECT_FALSE(log.contains("[Ludora][CONFIG]")) << "the shipped asset is complete";
  // A development build logs the sample before the first frame (which draws it); a store build
  // keeps quiet and draws it at its first use.
  EXPECT_EQ(prefs.hasKey("PG_PLAYER_SAMPLE"), IsDevelopmentBuild());
  EXPECT_EQ(log.contains("[AB Testing] : "), IsDevelopmentBuild());
  EXPECT_EQ(hub->abTestingManager()->GetPlayerSample().rfind("1-", 0), 0u);
  EXPECT_TRUE(prefs.hasKey("PG_PLAYER_SAMPLE"));
  EXPECT_TRUE(prefs.hasKey("TIMESTAMP1"));
}

TEST_F(HubSceneTest, GamesInARowSendTheirMilestonesInOrderAcrossLaunches) {
  launch(utcMs(2024, 3, 14));
  playOne(true);   // played 1, won 1
  playOne(false);  // played 2
  playOne(true);   // played 3, won 2
  launch(utcMs(2024, 3, 15));  // the next day: retention
  playOne(true);   // played 4, won 3
  playOne(true);   // played 5, won 4
  EXPECT_EQ(events(), (Events{"1_level_played", "level_finished", "level_finished", "level_finished", "retention_d1",
                              "3_level_reached", "level_finished", "5_level_played", "level_finished"}));
  EXPECT_EQ(prefs.getInt("LEVEL_PLAYED1"), 5);
  EXPECT_EQ(prefs.getInt("LEVEL_WON1"), 4);
  EXPECT_EQ(prefs.getInt("PG_PLAYER_GAME_COUNT"), 5);
  EXPECT_EQ(prefs.getInt("LEVEL1"), 5) << "the game's own level counter moved on with the wins";
}

}  // namespace
}  // namespace snipdrop::test
