/*
 * Follows the service hub over one or more launches: how it collects its managers, refuses a
 * second hub, counts launches and games, and decides when retention and milestone events go out.
 * Preferences and sent events carry over between launches within a test, so a sequence of launches
 * plays the life of one installation. Events leave only once the attribution manager is
 * initialized, which normally happens through the ad controller, so a layout without ads holds
 * them back. ScopedBuildKind and ScopedLang must be alive during the launch they are meant to
 * affect.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "ServiceFixture.h"
#include "services/ads/Ads.h"
#include "engine/platform/SystemLocale.h"
#include "services/hub/BuildKind.h"
#include "tests/support/AllocationCounter.h"

namespace snipdrop::test {
namespace {

using Events = std::vector<std::string>;

class HubTest : public ServiceLaunches {};

TEST_F(HubTest, TheFirstLaunchCountsOneAndRecordsTodayWithoutARetentionEvent) {
  PGManager* h = launchOn(2024, 3, 14);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(PGManager::instance.get(), h);
  EXPECT_EQ(BaseManager::pgManager(), h);
  EXPECT_TRUE(h->gameObject().persistent()) << "the hub survives scene changes";
  EXPECT_EQ(h->GetPlayerLaunchCount(), 1);
  EXPECT_TRUE(h->IsFirstTimeAppLaunched());
  EXPECT_EQ(prefs.getString("PG_PLAYER_FIRST_DAY"), "2024-03-14");
  EXPECT_FALSE(prefs.hasKey("PG_PLAYER_RETENTION_D1"));
  EXPECT_EQ(events(), Events{});
  EXPECT_TRUE(log.contains("[Ludora] PGManager : Initialize !"));

  launchOn(2024, 3, 14);
  // Checked through hub, because h belongs to the launch before.
  EXPECT_FALSE(hub->IsFirstTimeAppLaunched());
  EXPECT_EQ(prefs.getString("PG_PLAYER_FIRST_DAY"), "2024-03-14") << "written once";
}

// Managers that wake before the cross-promotion box exists find nothing; one that wakes after it
// came finds it, even though the ones before had looked in vain.
TEST_F(HubTest, AManagerWakingAfterTheCrossPromotionBoxCameFindsIt) {
  launchOn(2024, 3, 14);
  ASSERT_EQ(BaseManager::crossPromo(), nullptr);
  engine::GameObject& root = world->createObject("CrossPromo");
  // Being inactive, the box can't announce itself by waking, so it has to be found by a search.
  root.setActive(false);  // found inactive too, and not awake itself
  Ads& box = root.addComponent<Ads>();
  EXPECT_EQ(BaseManager::crossPromo(), nullptr) << "nothing has looked yet";
  // Waking under the hub makes this manager repeat the search that found nothing before. An empty
  // result must therefore not be kept as final.
  world->createObject("Late", &hub->gameObject()).addComponent<NoInternetManager>();
  EXPECT_EQ(BaseManager::crossPromo(), &box);
  // The repeated search leaves the reference that was already found as it is.
  EXPECT_EQ(BaseManager::pgManager(), hub);
}

TEST_F(HubTest, EveryManagerIsCollectedAndTheAbsentOnesAreNamedOnce) {
  launchOn(2024, 3, 14);
  EXPECT_NE(hub->dataManager(), nullptr);
  EXPECT_NE(hub->abTestingManager(), nullptr);
  EXPECT_NE(hub->mmpManager(), nullptr);
  EXPECT_NE(hub->adsManager(), nullptr);
  EXPECT_NE(hub->noInternetManager(), nullptr);
  EXPECT_NE(hub->settingManager(), nullptr) << "found on an inactive child too";
  EXPECT_EQ(hub->soundManager(), nullptr);

  // Drops the lines of the first launch, so the count below concerns the bare hub alone.
  log.clear();
  launchOn(2024, 3, 14, HubLayout{.store = false, .abTesting = false, .mmp = false, .ads = false, .media = false});
  size_t lines = 0;
  for (const auto& l : log.lines()) lines += l.text.find("under the hub") != std::string::npos ? 1 : 0;
  // The absent managers share a single line; they do not get one each.
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(log.contains("no PGDataManager, ABTestingManager, AdsManager"));
  EXPECT_TRUE(log.contains("MmpManager"));
  // Nothing dereferences the missing managers.
  hub->OnGameStarted(1);
  hub->OnGameFinished(true);
  frames(3);
  // The game count is kept by the hub itself, so it rises even with no data store to record the
  // level.
  EXPECT_EQ(hub->GetPlayerGameCount(), 1);
}

TEST_F(HubTest, ASecondHubGoesAwayWithItsChildrenAndCountsNothing) {
  PGManager* first = launchOn(2024, 3, 14);
  // Taken before the duplicate is created; the count must return to this number once it is gone.
  const size_t objects = world->objectCount();
  // The first hub has already logged its Initialize line, which would spoil the check below.
  log.clear();

  // Built detached so that the component and its child are in place before anything wakes. The
  // attach call below is what wakes them.
  engine::GameObject& dup = world->createDetached("Duplicate");
  PGManager& second = dup.addComponent<PGManager>();
  world->createObject("PGDataManager", &dup).addComponent<PGDataManager>();
  // The plain reference second dangles once the object is destroyed. The Ref can still be asked,
  // and reads as false.
  engine::Ref<PGManager> ref(&second);
  world->attach(dup, nullptr);

  EXPECT_FALSE(ref) << "destroyed at once";
  EXPECT_EQ(world->objectCount(), objects) << "the newcomer and its managers are gone";
  EXPECT_EQ(PGManager::instance.get(), first);
  EXPECT_EQ(first->GetPlayerLaunchCount(), 1);
  EXPECT_FALSE(log.contains("Initialize"));

  // A new scene with another hub: the first hub, its managers and its counters stay.
  world->clearScene();
  engine::GameObject& next = world->createDetached("PGManager");
  engine::Ref<PGManager> third(&next.addComponent<PGManager>());
  world->attach(next, nullptr);
  frames(2);
  EXPECT_FALSE(third);
  EXPECT_EQ(PGManager::instance.get(), first);
  // The first hub is persistent, so clearing the scene took neither it nor its children.
  EXPECT_NE(first->dataManager(), nullptr);
  EXPECT_EQ(prefs.getInt("PG_PLAYER_LAUNCH_COUNT"), 1);
}

// Launch dates as days after the first launch (2024-03-14) and what each one must send.
struct RetentionCase {
  const char* name;
  std::vector<int> days;
  // The events of all the launches together, in order.
  Events expected;
  int flag;  ///< value under PG_PLAYER_RETENTION_D1 at the end, 0 = absent
};

class RetentionTest : public ServiceLaunches, public ::testing::WithParamInterface<RetentionCase> {};

TEST_P(RetentionTest, DayOneIsTheCalendarDayAfterTheFirstLaunchInUtc) {
  const RetentionCase& c = GetParam();
  // The cast matters: 30 days are 2,592,000,000 ms, more than a 32-bit int can hold.
  for (int day : c.days) launch(utcMs(2024, 3, 14) + int64_t(day) * 86'400'000);
  EXPECT_EQ(events(), c.expected);
  // An absent key reads as 0, so a flag of 0 means the event was not marked as sent.
  EXPECT_EQ(prefs.getInt("PG_PLAYER_RETENTION_D1", 0), c.flag);
}

// Day one counts from the first launch. A player who first returns after two days has missed it
// for good, while 17 and 18 are March 31 and April 1, where comparing the day of the month alone
// would fail.
INSTANTIATE_TEST_SUITE_P(
    Launches, RetentionTest,
    ::testing::Values(RetentionCase{"SameDayOnly", {0, 0, 0}, {}, 0},
                      RetentionCase{"NextDayOnce", {0, 1, 1, 1}, {"retention_d1"}, 1},
                      RetentionCase{"NextDayThenLater", {0, 1, 2, 30}, {"retention_d1"}, 1},
                      RetentionCase{"FirstReturnTwoDaysLater", {0, 2, 3, 4}, {}, 0},
                      RetentionCase{"AcrossAMonthEnd", {17, 18}, {"retention_d1"}, 1}),
    [](const ::testing::TestParamInfo<RetentionCase>& p) { return std::string(p.param.name); });

TEST_F(HubTest, DayOneStartsAtUtcMidnightWhateverTheHour) {
  launch(utcMs(2024, 3, 14, 23) + 59 * 60'000);  // 23:59 UTC
  launch(utcMs(2024, 3, 15, 0) + 60'000);        // two minutes later, the next UTC day
  // Calendar days are compared, not elapsed time: two minutes are enough when midnight UTC lies
  // between them.
  EXPECT_EQ(events(), Events{"retention_d1"});
}

TEST_F(HubTest, ARetentionEventNeverHandedOverIsSentAtTheNextLaunch) {
  launchOn(2024, 3, 14);
  // Day one, but the attribution manager never starts (no ad controller to start it).
  launchOn(2024, 3, 15, HubLayout{.ads = false});
  EXPECT_EQ(events(), Events{});
  // Anything but 1 is accepted, since the event may be noted as due before it has been handed
  // over.
  EXPECT_NE(prefs.getInt("PG_PLAYER_RETENTION_D1", 0), 1) << "not marked sent";
  // Day one again, with no attribution manager at all.
  launchOn(2024, 3, 15, HubLayout{.mmp = false});
  EXPECT_EQ(events(), Events{});
  // Day three: no longer day one, but the event was due and is handed over now, once.
  launchOn(2024, 3, 17);
  // Unlike a player who never opened the game on day one, this one did, so the event stays owed
  // until an attribution manager takes it.
  EXPECT_EQ(events(), Events{"retention_d1"});
  EXPECT_EQ(prefs.getInt("PG_PLAYER_RETENTION_D1"), 1);
  launchOn(2024, 3, 18);
  EXPECT_EQ(events(), Events{"retention_d1"});
}

TEST_F(HubTest, TheTwentiethLaunchSendsItsMilestoneOnce) {
  // A first day months back keeps retention events out, so the events counted below can only be
  // the milestone.
  prefs.setString("PG_PLAYER_FIRST_DAY", "2024-01-01");
  for (int launchNo = 1; launchNo <= 21; ++launchNo) {
    launchOn(2024, 3, 14);
    EXPECT_EQ(hub->GetPlayerLaunchCount(), launchNo);
    // Events add up across launches: none up to launch 19, one from launch 20, and still one after
    // launch 21.
    EXPECT_EQ(events().size(), launchNo >= 20 ? 1u : 0u) << "after launch " << launchNo;
  }
  EXPECT_EQ(events(), Events{"20_game_launch"});
}

TEST_F(HubTest, TheLaunchMilestoneWaitsForTheAttributionAdapters) {
  // The launch below raises this to 20, the milestone.
  prefs.setInt("PG_PLAYER_LAUNCH_COUNT", 19);
  launchOn(2024, 3, 14, HubLayout{.ads = false});
  EXPECT_EQ(events(), Events{}) << "nothing is sent before the adapters are up";
  // Done by hand here, since this layout has no ad controller to do it. The milestone reached
  // during the launch is sent at this point.
  hub->mmpManager()->Init();
  EXPECT_EQ(events(), Events{"20_game_launch"});
  hub->mmpManager()->Init();
  EXPECT_EQ(events(), Events{"20_game_launch"}) << "raised once";
}

TEST_F(HubTest, GameStartsAndFinishesArePairedAndCounted) {
  launchOn(2024, 3, 14);
  // No game is running, so the finish must not reach the store's counters.
  hub->OnGameFinished(true);
  EXPECT_FALSE(hub->HasGameStarted()) << "a finish without a start is ignored";
  EXPECT_EQ(store()->GetLevelPlayed(), 0);

  hub->OnGameStarted(1);
  EXPECT_TRUE(hub->HasGameStarted());
  hub->OnGameStarted(1);
  EXPECT_EQ(hub->GetPlayerGameCount(), 1) << "a second start without a finish is ignored";

  hub->OnGameFinished(false);
  EXPECT_FALSE(hub->HasGameStarted());
  hub->OnGameFinished(false);
  EXPECT_EQ(store()->GetLevelPlayed(), 1);

  // A game left with Back is never finished: the next start is ignored, the next finish counts.
  hub->OnGameStarted(2);
  // The first game with this number is still open, so the second start is swallowed and the two
  // starts count as one game.
  hub->OnGameStarted(2);
  hub->OnGameFinished(true);
  EXPECT_EQ(hub->GetPlayerGameCount(), 2);
  EXPECT_EQ(store()->GetLevelPlayed(), 2);
  EXPECT_EQ(store()->GetLevelWon(), 1);
  EXPECT_EQ(prefs.getInt("PG_PLAYER_GAME_COUNT"), 2);
  // The first game was lost and the second won, which leaves 2 played and 1 won. Neither triggers
  // a further milestone, so the second game adds only level_finished.
  EXPECT_EQ(events(), (Events{"1_level_played", "level_finished", "level_finished"}));
}

TEST_F(HubTest, AStoreBuildClearsTheLogSwitchesADevelopmentBuildKeepsThem) {
  // 7 sets all three log categories, so the store build has something to clear.
  writeConfig({{"activeLogs", 7}, {"ABDebugLog", true}});
  {
    // The store launch has to come first: the log keeps its lines, and a sample line from the
    // development launch would break the absence check.
    ScopedBuildKind kind(BuildKind::Store);
    launchOn(2024, 3, 14);
    EXPECT_EQ(hub->pgConfig.activeLogs, PGLogCategories::None);
    EXPECT_FALSE(hub->pgConfig.ABDebugLog);
    // The sample line belongs to the start of a launch; running frames gives it every chance to
    // appear before its absence is checked.
    frames(2);
    EXPECT_FALSE(log.contains("[AB Testing]")) << "no sample line in a store build";
  }
  {
    ScopedBuildKind kind(BuildKind::Development);
    launchOn(2024, 3, 14);
    EXPECT_EQ(hub->pgConfig.activeLogs, PGLogCategories::LDResourceLoad | PGLogCategories::LDRequests |
                                            PGLogCategories::ApplovinMax);
    EXPECT_TRUE(hub->pgConfig.ABDebugLog);
    frames(2);
    EXPECT_TRUE(log.contains("[AB Testing] : "));
  }
}

TEST_F(HubTest, SteadyFramesAndTheServiceCallsOfAFrameAllocateNothing) {
  launchOn(2024, 3, 14);
  // Lets work done once after a launch finish before the allocations are counted.
  frames(5);
  const std::string control = "control";
  // A first call made ahead of the counter, so that whatever it sets up once is not charged to the
  // loop.
  hub->abTestingManager()->IsPlayerSample(control);
  const uint64_t before = allocationCount();
  for (int i = 0; i < 120; ++i) {
    frames(1);
    if (!hub->adsManager()->IsInterstitialOrRewardedVisible()) hub->noInternetManager()->CheckInternet();
    EXPECT_TRUE(hub->dataManager()->GetSoundMusic());
    EXPECT_FALSE(hub->pgConfig.HasLog(PGLogCategories::ApplovinMax));
    EXPECT_FALSE(hub->HasGameStarted());
    hub->abTestingManager()->IsPlayerSample(control);
  }
  // Covers all 120 frames, so even one allocation in a single frame fails the test.
  EXPECT_EQ(allocationCount() - before, 0u);
}

TEST(BuildKindTest, TheBinaryReportsTheKindItWasConfiguredAs) {
  EXPECT_EQ(CompiledBuildKind(), SNIPDROP_EXPECTED_STORE_BUILD ? BuildKind::Store : BuildKind::Development);
  EXPECT_EQ(CurrentBuildKind(), CompiledBuildKind());
  {
    ScopedBuildKind outer(BuildKind::Store);
    {
      // Leaving this scope must return to the Store kind of the outer scope and not straight to
      // the compiled kind.
      ScopedBuildKind inner(BuildKind::Development);
      EXPECT_TRUE(IsDevelopmentBuild());
    }
    EXPECT_FALSE(IsDevelopmentBuild());
  }
  EXPECT_EQ(CurrentBuildKind(), CompiledBuildKind());
}

/// Sets LANG for one test (SDL reads the device's preferred locales from it).
class ScopedLang {
 public:
  // The three other variables outrank LANG when a locale is chosen, so they are removed for as
  // long as this object lives. The environment belongs to the whole process, so no other thread
  // should read or change it meanwhile.
  explicit ScopedLang(const char* lang) {
    if (const char* old = std::getenv("LANG")) old_ = old;
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
      // The value is copied before unsetenv, which may invalidate the pointer that getenv
      // returned.
      if (const char* o = std::getenv(v)) saved_.emplace_back(v, o);
      unsetenv(v);
    }
    setenv("LANG", lang, 1);
  }
  ~ScopedLang() {
    // A LANG that was not set before is removed again, since an empty value is not the same as
    // none.
    if (old_) setenv("LANG", old_->c_str(), 1); else unsetenv("LANG");
    for (const auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
  }

 private:
  // Empty when LANG was not set.
  std::optional<std::string> old_;
  // Holds only variables that had a value; the rest simply stay unset.
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(HubTest, AChangeOfDeviceLanguageKeepsTheFirstDay) {
  {
    ScopedLang lang("en_US.UTF-8");
    // March 4 reads as April 3 when day and month are swapped, so a first day stored in the
    // device's own format would go wrong after the change to French.
    launchOn(2024, 3, 4);
  }
  ScopedLang lang("fr_FR.UTF-8");
  launchOn(2024, 3, 5);
  EXPECT_EQ(prefs.getString("PG_PLAYER_FIRST_DAY"), "2024-03-04");
  // The event proves that the stored day was still read as March 4, one day before this launch.
  EXPECT_EQ(events(), Events{"retention_d1"});
}

// A first day written by an older build in the device culture's short pattern.
struct LegacyDayCase {
  const char* name;
  const char* lang;
  const char* stored;
  const char* rewritten;  ///< the ISO form it becomes; nullptr: unreadable, kept as it is
  UtcDate launch = {2024, 3, 15};  ///< the day after the stored day
};

class LegacyFirstDayTest : public ServiceLaunches, public ::testing::WithParamInterface<LegacyDayCase> {};

TEST_P(LegacyFirstDayTest, IsReadAndRewrittenInIsoForm) {
  const LegacyDayCase& c = GetParam();
  // Makes this a returning player, and the resulting count of 4 is far from the launch milestone
  // that would add an event.
  prefs.setInt("PG_PLAYER_LAUNCH_COUNT", 3);
  prefs.setString("PG_PLAYER_FIRST_DAY", c.stored);
  // Set before the launch, because the stored day is read according to the device language at that
  // time.
  ScopedLang lang(c.lang);
  launchOn(c.launch.year, c.launch.month, c.launch.day);
  if (c.rewritten) {
    EXPECT_EQ(prefs.getString("PG_PLAYER_FIRST_DAY"), c.rewritten);
    // A date read wrongly would not lie one day before the launch, so the event confirms the
    // reading as well as the rewriting.
    EXPECT_EQ(events(), Events{"retention_d1"}) << "launched the day after the stored day";
  } else {
    EXPECT_EQ(prefs.getString("PG_PLAYER_FIRST_DAY"), c.stored) << "nothing is lost";
    // Without a readable first day there is no day one to compare with, so nothing is sent.
    EXPECT_EQ(events(), Events{});
    EXPECT_TRUE(log.contains("which is not a date"));
  }
}

// 3/14/2024 can't be day-first, as there is no month 14, so it is still read as March 14 on a
// French device. 3/4/2024 fits both orders and the device language decides: March 4 in US English,
// April 3 in British English, hence the separate launch dates.
INSTANTIATE_TEST_SUITE_P(
    Cultures, LegacyFirstDayTest,
    ::testing::Values(LegacyDayCase{"UsEnglish", "en_US.UTF-8", "3/14/2024", "2024-03-14"},
                      LegacyDayCase{"French", "fr_FR.UTF-8", "14/03/2024", "2024-03-14"},
                      LegacyDayCase{"German", "de_DE.UTF-8", "14.03.2024", "2024-03-14"},
                      LegacyDayCase{"Japanese", "ja_JP.UTF-8", "2024/03/14", "2024-03-14"},
                      LegacyDayCase{"WrittenInUsReadInFrench", "fr_FR.UTF-8", "3/14/2024", "2024-03-14"},
                      LegacyDayCase{"AmbiguousInUsEnglish", "en_US.UTF-8", "3/4/2024", "2024-03-04", {2024, 3, 5}},
                      LegacyDayCase{"AmbiguousInBritishEnglish", "en_GB.UTF-8", "3/4/2024", "2024-04-03", {2024, 4, 4}},
                      LegacyDayCase{"Unreadable", "en_US.UTF-8", "someday", nullptr}),
    [](const ::testing::TestParamInfo<LegacyDayCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace snipdrop::test
