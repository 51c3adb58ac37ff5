/*
 * Checks the state machine of Game on the scene that GameScene builds. Most tests step one frame
 * to reach Home, then drive the controller through its buttons, through Win() and Lose(), or
 * through setState(). They compare the state, the journal of screens shown and hidden, the current
 * map copy, the stored level and what the hub was told. Several of them pin down the order of
 * these effects within one change, which listeners and the hub depend on.
 */
#include <random>

#include "GameScene.h"
#include "engine/core/GameObject.h"

namespace snipdrop::test {
namespace {

using States = Game::States;

// Entering a state first hides all four screens in this order, even those already hidden, so each
// change leaves these four entries.
const std::vector<std::string> kHideAll = {"home-", "game-", "lose-", "win-"};

// For "home" this gives home-, game-, lose-, win-, home+.
std::vector<std::string> hideAllThen(const std::string& shownScreen) {
  std::vector<std::string> out = kHideAll;
  out.push_back(shownScreen + "+");
  return out;
}

class GameStateTest : public GameScene {};

TEST_F(GameStateTest, FirstFrameEntersHomeWithTheFirstTemplate) {
  build();
  // Building alone changes no state; the first frame does.
  EXPECT_EQ(game().state(), States::None);
  EXPECT_EQ(game().map(), nullptr);

  frames(1);
  EXPECT_EQ(game().state(), States::Home);
  EXPECT_EQ(journal, hideAllThen("home"));
  EXPECT_TRUE(shown(menuHome));
  EXPECT_FALSE(shown(menuGame));
  EXPECT_FALSE(shown(menuLose));
  EXPECT_FALSE(shown(menuWin));
  ASSERT_NE(game().map(), nullptr);
  EXPECT_EQ(mapName(), "Map0");
  // The map copy hangs under the controller's own object.
  EXPECT_EQ(game().map()->gameObject().parent(), &game().gameObject());
  EXPECT_EQ(tLevel->text(), "Level 1");
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

TEST_F(GameStateTest, ListenersSeeTheNewStateWhileThePreviousScreenAndMapAreStillThere) {
  build();
  frames(1);
  // A snapshot taken inside the listener, because everything in it may have changed by the time
  // setState returns.
  struct Seen {
    States state;
    bool homeShown;
    bool gameShown;
    Map* map;
    bool mapQueued;
  };
  std::vector<Seen> seen;
  game().onStateChange().addListener([&](States) {
    Map* m = game().map();
    seen.push_back({game().state(), shown(menuHome), shown(menuGame), m, m && m->gameObject().destroyQueued()});
  });
  // A Ref turns false once its object is destroyed, which lets the test watch the old map go
  // without holding a dangling pointer.
  engine::Ref<Map> firstMap(game().map());

  play();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].state, States::Playing);
  EXPECT_TRUE(seen[0].homeShown) << "the listener runs before the screens switch";
  EXPECT_FALSE(seen[0].gameShown);
  EXPECT_TRUE(shown(menuGame));
  EXPECT_FALSE(shown(menuHome));
  EXPECT_EQ(game().map(), firstMap.get()) << "Playing plays the map that Home built";

  game().setState(States::Home);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].state, States::Home);
  EXPECT_TRUE(seen[1].gameShown);
  EXPECT_EQ(seen[1].map, firstMap.get()) << "on Home the listener still sees the previous map";
  EXPECT_FALSE(seen[1].mapQueued);

  // The replacement: a new copy now, the old one goes at the end of the frame.
  EXPECT_NE(game().map(), firstMap.get());
  // Still valid here: the old map is only queued, and the next frame's end removes it.
  ASSERT_TRUE(firstMap);
  EXPECT_TRUE(firstMap->gameObject().destroyQueued());
  frames(1);
  EXPECT_FALSE(firstMap);
  EXPECT_EQ(mapName(), "Map0");
}

TEST_F(GameStateTest, SettingTheCurrentStateAgainDoesNothing) {
  build();
  frames(1);
  int raised = 0;
  game().onStateChange().addListener([&](States) { ++raised; });
  engine::Ref<Map> map(game().map());
  // An equal count after the repeated Home shows that no second map copy was made.
  const size_t objects = world->objectCount();
  journal.clear();

  game().setState(States::Home);
  frames(1);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(game().map(), map.get()) << "a second Home keeps the same map instance";
  EXPECT_EQ(world->objectCount(), objects);

  play();
  EXPECT_EQ(raised, 1);
  game().setState(States::Playing);
  EXPECT_EQ(raised, 1);
}

TEST_F(GameStateTest, WinAndLoseOutsidePlayingAreIgnored) {
  build();
  frames(1);
  std::vector<States> raised;
  game().onStateChange().addListener([&](States s) { raised.push_back(s); });
  // Reads the store directly, with 1 standing for a level never written.
  auto level = [&] { return prefs.getInt("LEVEL1", 1); };

  game().Win();
  game().Lose();
  EXPECT_EQ(game().state(), States::Home);

  play();
  game().Lose();
  ASSERT_EQ(game().state(), States::Lose);
  game().Win();  // a win after the loss
  game().Lose();
  EXPECT_EQ(game().state(), States::Lose);
  EXPECT_EQ(level(), 1);

  game().setState(States::Home);
  play();
  game().Win();
  ASSERT_EQ(game().state(), States::Win);
  game().Lose();  // a lose zone touched after the win
  game().Win();   // a late reward
  EXPECT_EQ(game().state(), States::Win);
  EXPECT_EQ(level(), 2) << "the level is raised once";

  // The first Home is missing because it was entered before the listener was added. The ignored
  // Win and Lose calls add nothing.
  const std::vector<States> expected = {States::Playing, States::Lose, States::Home, States::Playing, States::Win};
  EXPECT_EQ(raised, expected);
}

TEST_F(GameStateTest, WinTellsTheHubBeforeRaisingTheStoredLevel) {
  build({.hub = true});
  frames(1);
  play();
  ASSERT_TRUE(hub->HasGameStarted());

  int levelWrites = 0;
  // Starts as true so that the check below fails if the level is never written.
  bool startedWhenLevelWritten = true;
  // Looks at the hub at the very moment of the write; after Win() returns, the order could no
  // longer be told.
  prefs.onPut = [&](std::string_view key) {
    if (key != "LEVEL1") return;
    ++levelWrites;
    startedWhenLevelWritten = hub->HasGameStarted();
  };
  game().Win();
  EXPECT_EQ(levelWrites, 1);
  EXPECT_FALSE(startedWhenLevelWritten) << "the hub must be told the game finished before the level is raised";
  EXPECT_FALSE(hub->HasGameStarted());
  EXPECT_EQ(prefs.getInt("LEVEL1"), 2);
  EXPECT_EQ(loader->mapLast, nullptr) << "a win clears the held template";
  EXPECT_TRUE(shown(menuWin));
}

TEST_F(GameStateTest, LoseTellsTheHubAndKeepsTheLevelAndTheTemplate) {
  build({.hub = true});
  frames(1);
  // The template that the first Home loaded; the loss must leave the loader holding this same one.
  auto held = loader->mapLast;
  play();
  game().Lose();
  EXPECT_FALSE(hub->HasGameStarted());
  EXPECT_EQ(prefs.getInt("LEVEL1", 1), 1);
  EXPECT_EQ(loader->mapLast, held);
  EXPECT_TRUE(shown(menuLose));
}

TEST_F(GameStateTest, LabelShowsTheRaisedLevelOnlyAtTheNextHome) {
  build();
  frames(1);
  play();
  game().Win();
  EXPECT_EQ(tLevel->text(), "Level 1") << "a win leaves the label alone";
  EXPECT_EQ(prefs.getInt("LEVEL1"), 2);
  game().setState(States::Home);
  EXPECT_EQ(tLevel->text(), "Level 2");
  // Level 2 plays the template with index 1, as level 1 plays Map0.
  EXPECT_EQ(mapName(), "Map1");
}

TEST_F(GameStateTest, LabelWritesTheLevelInDecimal) {
  // Level 12 lies beyond the three templates, yet the label shows the stored level and not a
  // template number.
  build({.level = 12});
  frames(1);
  EXPECT_EQ(tLevel->text(), "Level 12");
}

TEST_F(GameStateTest, AStateChangeFromInsideAListenerCompletesFirst) {
  build();
  frames(1);
  // Registration order matters: the watcher is called second, so it hears of the nested Home
  // before it hears of the Win that caused it.
  play();
  // The first listener turns the win straight into Home; the second one only watches.
  game().onStateChange().addListener([&](States s) {
    if (s == States::Win) game().setState(States::Home);
  });
  std::vector<States> watched;
  game().onStateChange().addListener([&](States s) { watched.push_back(s); });
  journal.clear();

  game().Win();
  std::vector<std::string> expected = hideAllThen("home");  // the nested Home, in full
  // The outer Win resumes after the nested change and still switches the screens, although the
  // state stays Home.
  for (const std::string& e : hideAllThen("win")) expected.push_back(e);  // then the Win's side effects
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(game().state(), States::Home);
  // The level is raised when the outer Win carries on, so the store ends at 2 while the label
  // keeps the 1 it was given.
  EXPECT_EQ(tLevel->text(), "Level 1") << "the nested Home ran before the level was raised";
  EXPECT_EQ(prefs.getInt("LEVEL1"), 2);
  EXPECT_EQ(watched, (std::vector<States>{States::Home, States::Win}));
}

TEST_F(GameStateTest, BackFromPlayingTellsTheHubNothing) {
  build({.hub = true});
  frames(1);
  play();
  frames(1);  // the game screen binds its back button at its first frame
  engine::Ref<Map> played(game().map());

  bBack->onClick().invoke();
  EXPECT_EQ(game().state(), States::Home);
  EXPECT_TRUE(hub->HasGameStarted()) << "no finish is sent for an abandoned game";
  EXPECT_EQ(prefs.getInt("LEVEL1", 1), 1);
  // Leaving and coming back builds a new copy of the same template, since the level has not moved.
  EXPECT_NE(game().map(), played.get());
  EXPECT_EQ(mapName(), "Map0");
}

TEST_F(GameStateTest, RetryReplaysTheSameTemplateOnANewCopy) {
  build();
  frames(1);
  play();
  game().Lose();
  frames(1);
  engine::Ref<Map> lost(game().map());
  bRetry->onClick().invoke();
  EXPECT_EQ(game().state(), States::Home);
  // Identity tells the copies apart; both carry the template's name.
  EXPECT_NE(game().map(), lost.get());
  EXPECT_EQ(mapName(), "Map0");
  EXPECT_EQ(tLevel->text(), "Level 1");
}

TEST_F(GameStateTest, ARandomTemplateIsKeptAcrossLossesAndDrawnAgainAfterAWin) {
  // Level 10 is past the four templates, so the loader draws one. Leaving out the first makes Map1
  // to Map3 the possible results.
  build({.maps = 4, .ignoreFirstMapRandom = 1, .level = 10});
  frames(1);
  const std::string drawn = mapName();
  EXPECT_TRUE(drawn == "Map1" || drawn == "Map2" || drawn == "Map3") << drawn;

  for (int i = 0; i < 4; ++i) {
    // A copy of the generator's whole state; it compares equal afterwards only if nothing was
    // drawn in between.
    const std::mt19937 before = world->random();
    play();
    game().Lose();
    game().setState(States::Home);
    EXPECT_EQ(mapName(), drawn) << "retry " << i;
    EXPECT_TRUE(before == world->random()) << "a retry draws nothing";
  }

  const std::mt19937 before = world->random();
  play();
  game().Win();
  game().setState(States::Home);
  // The generator is compared and not the map name, because a new draw may land on the same
  // template.
  EXPECT_FALSE(before == world->random()) << "the level after a win is drawn afresh";
  EXPECT_EQ(tLevel->text(), "Level 11");
}

TEST_F(GameStateTest, ATemplateWithoutMapIsLeftOutNamingItsFile) {
  build({.maps = 1});
  // Replaces the good template that build() wrote, before the first frame reads it. With a single
  // map there is nothing to fall back on.
  files.write("Maps/Map0.json", R"({"name": "Broken"})");
  frames(1);
  EXPECT_EQ(game().state(), States::Home);
  EXPECT_EQ(game().map(), nullptr) << "no other template to play";
  ASSERT_GE(log.count(engine::LogLevel::Error), 1u);
  EXPECT_NE(log.lines().front().text.find("Maps/Map0.json has no Map component"), std::string::npos)
      << log.lines().front().text;
  frames(2);  // the player and the screens carry on without a map
}

}  // namespace
}  // namespace snipdrop::test
