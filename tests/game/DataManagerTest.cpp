/*
 * Checks how DataManager and its base ADataManager keep values in a shared PrefsStore. The fixture
 * puts an in-memory store under a world and creates one DataManager; tests add further stores with
 * another prefix or version on the same memory. Most checks go both ways: a value is written
 * through the manager and read raw from prefs under its full key, or planted raw and read through
 * the manager. Captured log lines show when a stored text could not be decoded.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "game/levels/DataManager.h"

namespace snipdrop::test {

struct Profile {
  std::string name;
  int stars = 0;
  bool operator==(const Profile&) const = default;
};
// With this form of the macro, a field missing from the JSON keeps the value of a
// default-constructed Profile.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Profile, name, stars)

namespace {

using Scores = std::map<std::string, int>;

/// Lets the tests see the quit flag at the moment the save event is raised.
class WatchedDataManager : public DataManager {
 public:
  bool quitting() const { return isQuitting; }
};

class DataManagerTest : public ::testing::Test {
 protected:
  DataManagerTest() {
    // The store is provided before the component is created, so the manager can find it from its
    // first step.
    world.provide<engine::PrefsStore>(&prefs);
    data = &world.createObject("DataManager").addComponent<WatchedDataManager>();
  }
  /// Another store on the same engine store (the service layer's, or a later version).
  ADataManager& store(std::string prefix, int version) {
    return world.createObject("Store").addComponent<ADataManager>(std::move(prefix), version);
  }

  // Declared before the world, which holds a raw pointer to it, so the store outlives the world
  // and its components.
  engine::MemoryPrefsStore prefs;
  engine::LogCapture log;
  engine::World world;
  WatchedDataManager* data = nullptr;
};

TEST_F(DataManagerTest, AFreshInstallReadsTheDefaults) {
  EXPECT_EQ(PGBehaviour::dataManager(), data);
  EXPECT_EQ(data->GetLevel(), 1);
  EXPECT_EQ(data->GetPseudo(), "Player");
  EXPECT_EQ(data->GetNumCharacter(), -1);
  // This check has to come before the unlock queries, because asking about character 0 writes to
  // the store.
  EXPECT_TRUE(prefs.entries().empty()) << "reading stores nothing";

  EXPECT_TRUE(data->IsUnlockNumCharacter(0));
  EXPECT_EQ(prefs.getInt("NUMCHARACTER01"), 1) << "the query stores character 0's flag";
  EXPECT_FALSE(data->IsUnlockNumCharacter(3));
  // A locked character's query leaves no trace. The key is built from NUMCHARACTER, the number 3
  // and the version 1.
  EXPECT_FALSE(prefs.hasKey("NUMCHARACTER31"));
}

// PrevLevel stops at 1, so 5 gives 4 but 2 and 1 both give 1. A fresh install counts as level 1,
// which makes its NextLevel 2.
TEST_F(DataManagerTest, LevelStepsStoreWhatTheyReturn) {
  struct Case {
    std::optional<int> stored;  ///< none: a fresh install
    bool next;
    int result;
  };
  const Case cases[] = {
      {std::nullopt, false, 1}, {1, false, 1}, {2, false, 1}, {5, false, 4},
      {std::nullopt, true, 2},  {1, true, 2},  {41, true, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.next ? "NextLevel" : "PrevLevel") + " from " +
                 (c.stored ? std::to_string(*c.stored) : std::string("fresh")));
    // Clears the level left by the previous case; a case with no stored value then really starts
    // fresh.
    prefs.deleteAll();
    if (c.stored) prefs.setInt("LEVEL1", *c.stored);
    EXPECT_EQ(c.next ? data->NextLevel() : data->PrevLevel(), c.result);
    // The odd default exposes a missing write: PrevLevel must store 1 even when the level does not
    // move.
    EXPECT_EQ(prefs.getInt("LEVEL1", -99), c.result);
    EXPECT_EQ(data->GetLevel(), c.result);
  }
}

TEST_F(DataManagerTest, NextLevelTwiceFromAFreshInstall) {
  EXPECT_EQ(data->NextLevel(), 2);
  // The second step starts from the 2 that the first one stored, not from the default.
  EXPECT_EQ(data->NextLevel(), 3);
  EXPECT_EQ(prefs.getInt("LEVEL1"), 3);
}

TEST_F(DataManagerTest, FullKeysArePrefixKeyAndVersion) {
  EXPECT_EQ(data->GetKey("LEVEL"), "LEVEL1");
  EXPECT_EQ(store("PG_", 3).GetKey("COINS"), "PG_COINS3");

  data->SetPseudo("Ann");
  data->SetNumCharacter(4);
  data->UnlockNumCharacter(12);
  EXPECT_EQ(prefs.getString("PSEUDO1"), "Ann");
  EXPECT_EQ(prefs.getInt("NUMCHARACTER1"), 4);
  // Character 12 followed by version 1 gives the ending 121.
  EXPECT_EQ(prefs.getInt("NUMCHARACTER121"), 1);
  EXPECT_TRUE(data->IsUnlockNumCharacter(12));
  EXPECT_EQ(data->GetPseudo(), "Ann");
  EXPECT_EQ(data->GetNumCharacter(), 4);
}

TEST_F(DataManagerTest, BoolsAreStoredAsOneAndZero) {
  data->SetBool("SOUND", true);
  EXPECT_EQ(data->GetInt("SOUND"), 1);
  EXPECT_TRUE(data->GetBool("SOUND"));
  data->SetBool("SOUND", false);
  // The default of 7 proves that false is stored as a 0 and not by removing the key.
  EXPECT_EQ(data->GetInt("SOUND", 7), 0);

  struct Case {
    int stored;
    bool def;
    bool expected;
  };
  // Only a stored 1 reads as true. Other numbers, such as 2 and -1, read as false even when the
  // default is true; the default applies to absent keys.
  for (const Case& c : {Case{1, false, true}, Case{0, true, false}, Case{2, true, false}, Case{-1, true, false}}) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    data->SetInt("FLAG", c.stored);
    EXPECT_EQ(data->GetBool("FLAG", c.def), c.expected);
  }
  EXPECT_TRUE(data->GetBool("ABSENT", true));
  EXPECT_FALSE(data->GetBool("ABSENT", false));
}

TEST_F(DataManagerTest, ScalarValuesRoundTripAndAnotherKindReadsAsTheDefault) {
  data->SetFloat("VOLUME", 0.25f);
  data->SetString("NAME", "Zoë");
  data->SetInt("COUNT", -3);
  EXPECT_EQ(data->GetFloat("VOLUME"), 0.25f);
  EXPECT_EQ(data->GetString("NAME"), "Zoë");
  EXPECT_EQ(data->GetInt("COUNT"), -3);

  // Nothing is converted between kinds: the stored 0.25 asked for as an int gives the passed 7,
  // not 0.
  EXPECT_EQ(data->GetInt("VOLUME", 7), 7);
  EXPECT_EQ(data->GetString("COUNT", "none"), "none");
  EXPECT_EQ(data->GetFloat("NAME", 1.5f), 1.5f);
  EXPECT_EQ(data->GetFloat("ABSENT", 2.5f), 2.5f);
  EXPECT_EQ(data->GetString("ABSENT", "x"), "x");
}

TEST_F(DataManagerTest, HasKeyAndDeleteKeyWorkOnThisStoresFullKey) {
  // Same empty prefix but version 2, so PSEUDO here becomes PSEUDO2 beside the first store's
  // PSEUDO1.
  ADataManager& v2 = store("", 2);
  EXPECT_FALSE(data->HasKey("PSEUDO"));
  data->SetPseudo("Ann");
  v2.SetString("PSEUDO", "Bob");
  EXPECT_TRUE(data->HasKey("PSEUDO"));

  data->DeleteKey("PSEUDO");
  EXPECT_FALSE(data->HasKey("PSEUDO"));
  EXPECT_EQ(data->GetPseudo(), "Player");
  EXPECT_EQ(v2.GetString("PSEUDO"), "Bob") << "only PSEUDO1 goes";
}

TEST_F(DataManagerTest, DeleteAllNeedsForceAndThenClearsEveryStore) {
  ADataManager& service = store("PG_", 1);
  data->NextLevel();
  service.SetInt("GAMES", 9);
  // Written straight into the engine store, with no manager's version added, to show that a forced
  // clear takes such keys too.
  prefs.setInt("PG_PLAYER_LAUNCH_COUNT", 4);

  data->DeleteAll();
  // The three entries are LEVEL1, PG_GAMES1 and PG_PLAYER_LAUNCH_COUNT.
  EXPECT_EQ(prefs.entries().size(), 3u) << "without force nothing changes";
  EXPECT_EQ(data->GetLevel(), 2);

  data->DeleteAll(true);
  EXPECT_TRUE(prefs.entries().empty());
  EXPECT_EQ(data->GetLevel(), 1);
  EXPECT_FALSE(service.HasKey("GAMES"));
}

TEST_F(DataManagerTest, AnotherVersionReadsEveryOldValueAsItsDefault) {
  data->SetInt("LEVEL", 5);
  data->SetPseudo("Ann");
  data->UnlockNumCharacter(2);

  ADataManager& v2 = store("", 2);
  EXPECT_EQ(v2.GetInt("LEVEL", 1), 1);
  EXPECT_EQ(v2.GetString("PSEUDO", "Player"), "Player");
  // This looks for NUMCHARACTER22, while the unlock above stored NUMCHARACTER21.
  EXPECT_FALSE(v2.HasKey("NUMCHARACTER2"));
  EXPECT_EQ(data->GetLevel(), 5) << "the old values stay under the old keys";
}

TEST_F(DataManagerTest, ObjectsAreStoredAsTheirJsonText) {
  data->SetObject("PROFILE", Profile{"Ann", 3});
  // The comparison is on exact text: compact, without spaces, and with the keys in alphabetical
  // order.
  EXPECT_EQ(prefs.getString("PROFILE1"), R"({"name":"Ann","stars":3})");
  EXPECT_EQ(data->GetObject<Profile>("PROFILE"), (Profile{"Ann", 3}));

  data->SetObject("SCORES", Scores{{"a", 1}, {"b", 2}});
  EXPECT_EQ(prefs.getString("SCORES1"), R"({"a":1,"b":2})") << "a dictionary is one JSON object";
  EXPECT_EQ(data->GetObject<Scores>("SCORES"), (Scores{{"a", 1}, {"b", 2}}));

  EXPECT_EQ(data->GetObject<Profile>("ABSENT"), Profile{});
  EXPECT_EQ(data->GetObject<Scores>("ABSENT"), Scores{});
  // The default is itself JSON text and goes through the same decoding as a stored value.
  EXPECT_EQ(data->GetObject<Scores>("ABSENT", R"({"z":5})"), (Scores{{"z", 5}}));

  data->SetArray("LIST", std::vector<int>{3, 1, 2});
  EXPECT_EQ(prefs.getString("LIST1"), "[3,1,2]");
  EXPECT_EQ(data->GetArray<std::vector<int>>("LIST"), (std::vector<int>{3, 1, 2}));
  EXPECT_TRUE(data->GetArray<std::vector<int>>("ABSENT").empty());
  // Absent keys were read above as well, so a missing object or array is not reported as an error.
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

TEST_F(DataManagerTest, TextThatIsNotJsonOfTheTypeGivesTheDefaultAndOneErrorLine) {
  // The texts fail at different stages: the first is not JSON at all, while `{"a": "one"}` is a
  // proper object whose value is not an int.
  const std::vector<std::string> texts = {"{not json", "[1, 2]", R"("text")", R"({"a": "one"})", ""};
  for (const std::string& text : texts) {
    SCOPED_TRACE("stored text: " + text);
    log.clear();
    data->SetString("SCORES", text);
    EXPECT_EQ(data->GetObject<Scores>("SCORES"), Scores{});
    ASSERT_EQ(log.count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains("SCORES1")) << "the line names the full key";
  }
  log.clear();
  // Valid JSON of the wrong shape: an object where an array is asked for.
  data->SetString("LIST", R"({"a": 1})");
  EXPECT_TRUE(data->GetArray<std::vector<int>>("LIST").empty());
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
}

TEST_F(DataManagerTest, SaveIsRaisedOnPauseAndOnQuitBeforeTheQuitFlag) {
  int saves = 0;
  // Holds the quit flag as it was at each save; both entries must be false, including the one
  // raised by shutdown.
  std::vector<bool> quittingAtSave;
  data->onSave().addListener([&] {
    ++saves;
    quittingAtSave.push_back(data->quitting());
  });
  world.setApplicationPaused(true);
  EXPECT_EQ(saves, 1);
  world.setApplicationPaused(false);
  EXPECT_EQ(saves, 1) << "resuming saves nothing";

  world.shutdown();
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(quittingAtSave, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace snipdrop::test
