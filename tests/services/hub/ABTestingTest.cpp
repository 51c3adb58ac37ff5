/*
 * Checks how a player is given an A/B test sample and how questions about it are answered. Most
 * tests write a config, launch the hub and ask the manager, then compare the answer with the
 * stored PG_PLAYER_SAMPLE preference. That preference carries the sample from one launch to the
 * next, so launches in one test influence each other unless it is deleted. The static helpers for
 * picking and searching are tested without a hub.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ServiceFixture.h"
#include "services/hub/BuildKind.h"

namespace snipdrop::test {
namespace {

class ABTestingTest : public ServiceLaunches {
 protected:
  /// A launch whose sample is drawn on first use (no sample line at start) from a seeded draw.
  ABTestingManager& launchWith(const nlohmann::json& fields, uint32_t seed = 7) {
    nlohmann::json f = fields;
    f["ABDebugLog"] = false;
    writeConfig(f);
    launchOn(2024, 3, 14);
    // Seeding after the launch works because ABDebugLog is forced off above: with it on, the
    // sample would already be drawn at start, before this seed counts.
    world->random().seed(seed);
    return *hub->abTestingManager();
  }
};

TEST_F(ABTestingTest, ATestWithoutSamplesGivesEveryoneTheEmptySample) {
  ABTestingManager& ab = launchWith({{"ABSamples", nlohmann::json::array()}});
  EXPECT_EQ(ab.GetPlayerSample(), "");
  // The empty sample is really stored, so it can be told apart from a player who has not been
  // drawn yet.
  EXPECT_TRUE(prefs.hasKey("PG_PLAYER_SAMPLE"));
  EXPECT_EQ(prefs.getString("PG_PLAYER_SAMPLE", "absent"), "");
  EXPECT_FALSE(ab.IsPlayerSample("control"));
}

TEST_F(ABTestingTest, PlayersAreSplitEvenlyBetweenControlAndEachTrimmedSample) {
  std::map<std::string, int> players;
  int matches = 0;
  constexpr int kPlayers = 400;
  for (int i = 0; i < kPlayers; ++i) {
    // Clearing the preferences makes each round a new player; otherwise the first sample would be
    // kept for all 400.
    prefs.deleteAll();
    ABTestingManager& ab = launchWith({{"ABVersion", 2}, {"ABSamples", {" b "}}}, 1000u + static_cast<uint32_t>(i));
    const std::string sample = ab.GetPlayerSample();
    ++players[sample];
    // The stored form is version, dash, trimmed name, while the question uses the bare name: "b"
    // under version 2 matches "2-b".
    EXPECT_EQ(ab.IsPlayerSample("b"), sample == "2-b");
    matches += ab.IsPlayerSample(" b ") == (sample == "2-b") ? 1 : 0;
  }
  EXPECT_EQ(players.size(), 2u);
  // The tolerance is 50 around an expected 200.
  EXPECT_NEAR(players["2-control"], kPlayers / 2, kPlayers / 8);
  EXPECT_NEAR(players["2-b"], kPlayers / 2, kPlayers / 8);
  EXPECT_EQ(matches, kPlayers) << "the asked name is trimmed too";
}

TEST_F(ABTestingTest, TheSampleIsDrawnOnceAndKeptAcrossLaunches) {
  const std::string first = launchWith({{"ABSamples", {"x", "y", "z"}}}, 1).GetPlayerSample();
  EXPECT_EQ(prefs.getString("PG_PLAYER_SAMPLE"), first);
  for (uint32_t seed = 2; seed < 12; ++seed) {
    // Each launch has another seed, so a fresh draw would very likely differ from the first sample
    // at least once.
    EXPECT_EQ(launchWith({{"ABSamples", {"x", "y", "z"}}}, seed).GetPlayerSample(), first);
  }
}

TEST_F(ABTestingTest, ASampleFromAnOlderTestVersionAnswersFalseToTheNewTest) {
  prefs.setString("PG_PLAYER_SAMPLE", "2-control");
  ABTestingManager& v2 = launchWith({{"ABVersion", 2}, {"ABSamples", {"b"}}});
  // Matches part of the name: "ol" is found in "2-control". Under version 3 the same stored text
  // no longer counts, as its prefix belongs to version 2.
  EXPECT_TRUE(v2.IsPlayerSampleContaine("ol"));
  EXPECT_TRUE(v2.IsPlayerSample("control"));
  ABTestingManager& v3 = launchWith({{"ABVersion", 3}, {"ABSamples", {"b"}}});
  EXPECT_FALSE(v3.IsPlayerSampleContaine("ol"));
  EXPECT_FALSE(v3.IsPlayerSample("control"));
  EXPECT_EQ(v3.GetPlayerSample(), "2-control") << "never drawn again";
}

TEST_F(ABTestingTest, AForcedSampleCountsInDevelopmentBuildsOnly) {
  prefs.setString("PG_PLAYER_SAMPLE", "2-control");
  const nlohmann::json config = {{"ABVersion", 2}, {"ABSamples", {"b"}}, {"ABForcedSample", "b"}};
  {
    ScopedBuildKind kind(BuildKind::Development);
    ABTestingManager& ab = launchWith(config);
    // The forced name gets the version prefix like a drawn one, so "b" reads as "2-b".
    EXPECT_EQ(ab.GetPlayerSample(), "2-b");
    EXPECT_TRUE(ab.IsPlayerSample("b"));
    EXPECT_EQ(prefs.getString("PG_PLAYER_SAMPLE"), "2-control") << "the stored sample stays";
  }
  {
    ScopedBuildKind kind(BuildKind::Store);
    ABTestingManager& ab = launchWith(config);
    EXPECT_EQ(ab.GetPlayerSample(), "2-control");
    EXPECT_FALSE(ab.IsPlayerSample("b"));
  }
}

TEST_F(ABTestingTest, AnswersAreComputedOnceAndKeptForTheProcess) {
  prefs.setString("PG_PLAYER_SAMPLE", "1-a");
  ABTestingManager& ab = launchWith({{"ABSamples", {"a", "b"}}});
  EXPECT_TRUE(ab.IsPlayerSample("a"));
  // Changing the preference during a launch has no effect, because the manager keeps both the
  // sample and its answers in memory.
  prefs.setString("PG_PLAYER_SAMPLE", "1-b");
  EXPECT_TRUE(ab.IsPlayerSample("a"));
  EXPECT_FALSE(ab.IsPlayerSample("b")) << "the sample itself is read once too";
}

TEST_F(ABTestingTest, TheSampleIsLoggedAtStartWhenAsked) {
  ScopedBuildKind kind(BuildKind::Development);
  writeConfig({{"ABSamples", {"a"}}, {"ABDebugLog", true}});
  launchOn(2024, 3, 14);
  EXPECT_FALSE(prefs.hasKey("PG_PLAYER_SAMPLE")) << "drawn before the first frame, not at creation";
  frames(1);
  ASSERT_TRUE(prefs.hasKey("PG_PLAYER_SAMPLE"));
  EXPECT_TRUE(log.contains("[AB Testing] : " + prefs.getString("PG_PLAYER_SAMPLE")));
}

TEST(ABSamplePick, EveryDrawInTheRangeGetsASampleAndTheSharesAreEqual) {
  const std::vector<std::string> three = {"1-control", "1-a", "1-b"};
  struct Case {
    float r;
    const char* expected;
  };
  // Three samples split the range into thirds, with the borders between 0.3333 and 0.3334 and
  // between 0.6666 and 0.6667. The value 1.0 has to give the last sample, although 1.0 times 3
  // would be index 3, one past the end.
  const Case cases[] = {{0.0f, "1-control"},
                        {0.3333f, "1-control"},
                        {0.3334f, "1-a"},
                        {0.6666f, "1-a"},
                        {0.6667f, "1-b"},
                        {std::nextafter(1.0f, 0.0f), "1-b"},
                        {1.0f, "1-b"}};
  for (const Case& c : cases) EXPECT_EQ(ABTestingManager::PickSample(three, c.r), c.expected) << c.r;
  EXPECT_EQ(ABTestingManager::PickSample({}, 0.5f), "");
  EXPECT_EQ(ABTestingManager::PickSample({"1-control"}, 1.0f), "1-control");
}

TEST(ABSamplesContain, ComparesExactly) {
  EXPECT_FALSE(ABTestingManager::ABSamplesContain({}, "a"));
  EXPECT_TRUE(ABTestingManager::ABSamplesContain({"b", "a"}, "a"));
  // No trimming happens here, so names have to be trimmed before they are looked up.
  EXPECT_FALSE(ABTestingManager::ABSamplesContain({" a"}, "a"));
  EXPECT_FALSE(ABTestingManager::ABSamplesContain({"A"}, "a"));
}

}  // namespace
}  // namespace snipdrop::test
