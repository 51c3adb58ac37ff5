/*
 * Drives the player data store through whole launches of the hub and looks at both its getters and
 * the raw preferences beneath them. The prefs object outlives a launch, so a value set before
 * launching plays the part of an earlier session, and a second launch shows what was really
 * stored. Counters also send events through the attribution manager, and events() returns them in
 * the order sent. The timestamp tests move the clock in milliseconds while the store keeps
 * seconds.
 */
#include <gtest/gtest.h>

#include "ServiceFixture.h"

namespace snipdrop::test {
namespace {

using Events = std::vector<std::string>;

class DataStoreTest : public ServiceLaunches {
 protected:
  // Prepare prefs before calling this, since the launch reads them. The reference belongs to this
  // launch; after another one, go through store() again.
  PGDataManager& fresh() {
    launchOn(2024, 3, 14);
    return *store();
  }
};

TEST_F(DataStoreTest, AFreshInstallHasEverySwitchOnAndNoLanguage) {
  PGDataManager& s = fresh();
  EXPECT_TRUE(s.GetSoundEffect());
  EXPECT_TRUE(s.GetSoundMusic());
  EXPECT_TRUE(s.GetVibration());
  EXPECT_TRUE(s.GetGdprAds());
  EXPECT_TRUE(s.GetGdprAnalytics());
  // "EN" is only a fallback for reading. HasLanguage tells whether a language was ever stored.
  EXPECT_EQ(s.GetLanguage(), "EN");
  EXPECT_FALSE(s.HasLanguage());
  EXPECT_EQ(s.GetAdvertisingId(), "");
  EXPECT_TRUE(s.GetAshfallRevenue().empty());
  EXPECT_EQ(s.GetInterstitialsNb(), 0);
  EXPECT_EQ(s.GetRewardedsNb(), 0);
  EXPECT_EQ(s.GetLevelPlayed(), 0);
  EXPECT_EQ(s.GetLevelWon(), 0);
}

TEST_F(DataStoreTest, ValuesLiveUnderTheirKeysWithTheVersionSuffix) {
  PGDataManager& s = fresh();
  s.SetVibration(false);
  s.SetSoundEffect(false);
  // Music is on in a fresh install, so a single toggle stores 0.
  s.ToggleSoundMusic();
  s.SetLanguage("FR");
  s.SetGdprAds(false);
  s.SetGdprAnalytics(false);
  s.SetAdvertisingId("ad-1");
  s.SetAshfallRevenue({{"net", 0.25}});
  // The fallback of -1 keeps an absent key apart from a stored 0.
  EXPECT_EQ(prefs.getInt("VIBRATION1", -1), 0);
  EXPECT_EQ(prefs.getInt("SOUNDEFFECT1", -1), 0);
  EXPECT_EQ(prefs.getInt("SOUNDMUSIC1", -1), 0);
  EXPECT_EQ(prefs.getString("LANGUAGE1"), "FR");
  EXPECT_EQ(prefs.getInt("GDPR_ADS1", -1), 0);
  EXPECT_EQ(prefs.getInt("GDPR_ANALYTICS1", -1), 0);
  EXPECT_EQ(prefs.getString("ADVERTISING_ID1"), "ad-1");
  EXPECT_EQ(prefs.getString("ASHFALL_REVENUE1"), R"({"net":0.25})");

  // The new launch has only the preferences to go by, so these values were read back from storage.
  launchOn(2024, 3, 15);
  EXPECT_FALSE(store()->GetVibration());
  EXPECT_FALSE(store()->GetSoundMusic());
  EXPECT_TRUE(store()->HasLanguage());
  EXPECT_EQ(store()->GetAshfallRevenue(), (std::map<std::string, double>{{"net", 0.25}}));
}

TEST_F(DataStoreTest, ASwitchStoredAsAnythingButOneReadsOffAndTogglesToOne) {
  // Only a stored 1 counts as on. From 2 the switch reads off, the first toggle writes 1 and the
  // second writes 0.
  prefs.setInt("SOUNDEFFECT1", 2);
  PGDataManager& s = fresh();
  EXPECT_FALSE(s.GetSoundEffect());
  s.ToggleSoundEffect();
  EXPECT_EQ(prefs.getInt("SOUNDEFFECT1"), 1);
  s.ToggleSoundEffect();
  EXPECT_EQ(prefs.getInt("SOUNDEFFECT1"), 0);
}

TEST_F(DataStoreTest, AnUnreadableRevenueMapReadsAsEmptyAndSaysWhich) {
  prefs.setString("ASHFALL_REVENUE1", "{\"net\": \"lots\"}");
  PGDataManager& s = fresh();
  // One value that is not a number empties the whole map, and the log names the key it came from.
  EXPECT_TRUE(s.GetAshfallRevenue().empty());
  EXPECT_TRUE(log.contains("ASHFALL_REVENUE1"));
}

// Counter milestones: after each increment, which event (if any) is sent.
TEST_F(DataStoreTest, AdCountersSendTheirMilestonesOnlyWhenTheyEqualOne) {
  PGDataManager& s = fresh();
  // Going one past the last milestone of each counter shows that 21 interstitials and 8 rewardeds
  // add no further event.
  for (int i = 0; i < 21; ++i) s.IncrementInterstitialsNb();
  for (int i = 0; i < 8; ++i) s.IncrementRewardedsNb();
  EXPECT_EQ(s.GetInterstitialsNb(), 21);
  EXPECT_EQ(events(), (Events{"10_interstitials_watched", "15_interstitials_watched", "20_interstitials_watched",
                              "2_rewardeds_watched", "5_rewardeds_watched", "7_rewardeds_watched"}));
}

TEST_F(DataStoreTest, ACounterThatJumpsPastAMilestoneNeverSendsIt) {
  // The increment takes the counter from 10 to 11. A test for "at least 10" would send the event
  // here, a test for equality does not.
  prefs.setInt("INTERSTITIALS_NB1", 10);
  fresh().IncrementInterstitialsNb();
  EXPECT_EQ(events(), Events{});
}

struct FinishedGamesCase {
  const char* name;
  int played, won;  ///< counters before the game
  bool win;
  Events expected;
};

class FinishedGamesTest : public ServiceLaunches, public ::testing::WithParamInterface<FinishedGamesCase> {};

// Both counters are raised before the milestones are compared: with 4 played and 4 won, a win
// gives 5 and 5 and sends both events, in this order. The closing level_finished is sent for a
// loss as well.
TEST_P(FinishedGamesTest, PlayedThenReachedThenLevelFinished) {
  const FinishedGamesCase& c = GetParam();
  prefs.setInt("LEVEL_PLAYED1", c.played);
  prefs.setInt("LEVEL_WON1", c.won);
  launchOn(2024, 3, 14);
  store()->IncrementLevelPlayed(c.win);
  EXPECT_EQ(events(), c.expected);
  EXPECT_EQ(store()->GetLevelPlayed(), c.played + 1);
  EXPECT_EQ(store()->GetLevelWon(), c.won + (c.win ? 1 : 0));
}

// The played and won counters have separate milestones. A first win raises won to 1, which sends
// no reached event, while the sixth game sends only 3_level_reached because its win is the third.
INSTANTIATE_TEST_SUITE_P(
    Games, FinishedGamesTest,
    ::testing::Values(FinishedGamesCase{"FirstGameLost", 0, 0, false, {"1_level_played", "level_finished"}},
                      FinishedGamesCase{"FirstGameWon", 0, 0, true, {"1_level_played", "level_finished"}},
                      FinishedGamesCase{"ThirdWinSixthGame", 5, 2, true, {"3_level_reached", "level_finished"}},
                      FinishedGamesCase{"FifthGameFifthWin", 4, 4, true,
                                        {"5_level_played", "5_level_reached", "level_finished"}},
                      FinishedGamesCase{"FifthGameLost", 4, 4, false, {"5_level_played", "level_finished"}},
                      FinishedGamesCase{"NoMilestone", 6, 0, true, {"level_finished"}},
                      FinishedGamesCase{"FiftiethWin", 60, 49, true, {"50_level_reached", "level_finished"}}),
    [](const ::testing::TestParamInfo<FinishedGamesCase>& p) { return std::string(p.param.name); });

TEST_F(DataStoreTest, TheFirstLaunchTimeIsWrittenOnceIn64Bits) {
  const int64_t first = utcMs(2024, 3, 14, 9);
  // The 999 extra milliseconds must not round the stored second up.
  launch(first + 999);  // milliseconds round toward zero
  EXPECT_EQ(prefs.getLong("TIMESTAMP1"), first / 1000);
  clock.advanceMs(3'600'000);
  // The clock moved 3,600,000 ms, which is 3600 whole seconds after the stored one.
  EXPECT_EQ(store()->GetDiffTimestamp(), 3600);

  launch(first + 86'400'000);
  EXPECT_EQ(store()->GetStoredTimestamp(), first / 1000) << "kept across launches";
  EXPECT_EQ(store()->GetDiffTimestamp(), 86'400);
}

TEST_F(DataStoreTest, TimesPast2038DoNotOverflow) {
  const int64_t in2040 = utcMs(2040, 6, 1);
  launch(in2040);
  EXPECT_EQ(store()->GetTimestamp(), in2040 / 1000);
  // 2'147'483'647 is the largest signed 32-bit value, reached in January 2038. The stored value
  // has to pass it, not wrap to a negative one.
  EXPECT_GT(store()->GetTimestamp(), int64_t(2'147'483'647));
  EXPECT_EQ(prefs.getLong("TIMESTAMP1"), in2040 / 1000);
  launch(in2040 + 10'000);
  EXPECT_EQ(store()->GetDiffTimestamp(), 10);
}

TEST_F(DataStoreTest, ATimestampWrittenAsA32BitIntByAnOlderBuildIsKept) {
  // Stored through the int setter on purpose. The launch must find it there, keep it as the first
  // time, and write it back as a long; treating it as absent would restart the count at the
  // present time.
  prefs.setInt("TIMESTAMP1", 1'700'000'000);
  launch(int64_t(1'700'000'060) * 1000);
  EXPECT_EQ(store()->GetStoredTimestamp(), 1'700'000'000);
  EXPECT_EQ(store()->GetDiffTimestamp(), 60);
  EXPECT_EQ(prefs.getLong("TIMESTAMP1"), 1'700'000'000) << "now in the 64-bit form";
}

TEST_F(DataStoreTest, WithoutAnAttributionManagerTheCountersStillCount) {
  // With a manager, this first win would send 1_level_played and level_finished. Without one the
  // events are dropped and the counting goes on.
  launchOn(2024, 3, 14, HubLayout{.mmp = false});
  store()->IncrementLevelPlayed(true);
  store()->IncrementInterstitialsNb();
  EXPECT_EQ(store()->GetLevelPlayed(), 1);
  EXPECT_EQ(store()->GetInterstitialsNb(), 1);
  EXPECT_EQ(events(), Events{});
}

}  // namespace
}  // namespace snipdrop::test
