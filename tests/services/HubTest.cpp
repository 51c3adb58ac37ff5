/*
 * Checks the life of the service hub: which instance stays, how it finds the managers below it,
 * and how it counts launches and games in the preferences. A helper builds a hub with its managers
 * off to the side and attaches the whole tree at once, since attaching is what brings the hub to
 * life. The world gets its preferences store in the fixture's constructor, before a test can add a
 * hub that reads it.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "services/ads/AdsManager.h"
#include "services/hub/PGManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/SettingManager.h"

namespace snipdrop::test {
namespace {

class HubTest : public ::testing::Test {
 protected:
  HubTest() { world.provide<engine::PrefsStore>(&prefs); }

  /// A hub with its managers as children, built detached and attached at once like a scene copy.
  PGManager* addHub(const std::string& name) {
    engine::GameObject& h = world.createDetached(name);
    auto& hub = h.addComponent<PGManager>();
    world.createObject("AdsManager", &h).addComponent<AdsManager>();
    world.createObject("NoInternetManager", &h).addComponent<NoInternetManager>();
    engine::GameObject& s = world.createObject("SettingManager", &h);
    s.setActive(false);  // the settings manager may sit on an inactive object
    s.addComponent<SettingManager>();
    // A hub that turns out to be a duplicate is destroyed while being attached, which would leave
    // a plain pointer dangling. The reference reads as null in that case, and that is what the
    // caller gets.
    engine::Ref<PGManager> ref(&hub);
    world.attach(h, nullptr);
    return ref.get();
  }

  // Members are destroyed in reverse order, so the store, declared before the world, outlives the
  // objects that write to it.
  engine::MemoryPrefsStore prefs;
  engine::LogCapture log;
  engine::World world;
};

TEST_F(HubTest, TheFirstHubStaysAndFindsItsManagers) {
  PGManager* hub = addHub("Hub");
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(PGManager::instance.get(), hub);
  EXPECT_EQ(BaseManager::pgManager(), hub);
  EXPECT_TRUE(hub->gameObject().persistent()) << "the hub survives scene changes";
  ASSERT_NE(hub->adsManager(), nullptr);
  ASSERT_NE(hub->noInternetManager(), nullptr);
  ASSERT_NE(hub->settingManager(), nullptr) << "found on an inactive child too";
  EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
  EXPECT_EQ(prefs.getInt("PG_PLAYER_LAUNCH_COUNT"), 1);
  EXPECT_TRUE(log.contains("PGManager : Initialize !"));
}

TEST_F(HubTest, ASecondHubGoesAwayWithItsChildrenAndCountsNothing) {
  PGManager* first = addHub("Hub");
  // Counted with the first hub in place. An equal count after the second attach shows that the
  // newcomer left together with its three manager objects.
  const size_t objects = world.objectCount();
  log.clear();

  EXPECT_EQ(addHub("Duplicate"), nullptr);
  EXPECT_EQ(world.objectCount(), objects) << "the newcomer and its managers are gone";
  EXPECT_EQ(PGManager::instance.get(), first);
  EXPECT_EQ(first->GetPlayerLaunchCount(), 1);
  EXPECT_FALSE(log.contains("Initialize"));
  world.runFrame(0.02);
}

TEST_F(HubTest, LaunchesAddUpAcrossRuns) {
  // The stored count is raised by one when a hub starts: 6 from earlier runs gives 7.
  prefs.setInt("PG_PLAYER_LAUNCH_COUNT", 6);
  EXPECT_EQ(addHub("Hub")->GetPlayerLaunchCount(), 7);
}

// The game count goes up on a start that has no open game before it. Repeated starts or finishes
// leave it alone: five calls after the first ignored finish yield a count of 2.
TEST_F(HubTest, GameStartsAndFinishesArePaired) {
  PGManager* hub = addHub("Hub");
  hub->OnGameFinished(true);
  EXPECT_FALSE(hub->HasGameStarted()) << "a finish without a start is ignored";

  hub->OnGameStarted(1);
  EXPECT_TRUE(hub->HasGameStarted());
  EXPECT_EQ(hub->GetPlayerGameCount(), 1);
  hub->OnGameStarted(1);
  EXPECT_EQ(hub->GetPlayerGameCount(), 1) << "a second start without a finish is ignored";

  hub->OnGameFinished(false);
  EXPECT_FALSE(hub->HasGameStarted());
  hub->OnGameFinished(false);
  EXPECT_FALSE(hub->HasGameStarted());
  hub->OnGameStarted(2);
  EXPECT_EQ(hub->GetPlayerGameCount(), 2);
  EXPECT_EQ(prefs.getInt("PG_PLAYER_GAME_COUNT"), 2);
}

}  // namespace
}  // namespace snipdrop::test
