// Whole plays of real levels, headless on the frame clock, driven like a player would.
#include "GameFixture.h"

#include <filesystem>

#include <unistd.h>

#include <glm/geometric.hpp>

#include "app/Autoplay.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/input/FingerSelectable.h"
#include "engine/input/Path.h"
#include "engine/input/PathDrag.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/PointerEventData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/levels/DataManager.h"
#include "game/mechanics/Switches.h"
#include "game/mechanics/Traps.h"
#include "game/mechanics/Zones.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"
#include "game/ui/Tutorial.h"

namespace snipdrop::test {
namespace {

class LevelScenario : public GameFixture {
 protected:
  /// Plays a plan to its end, watching the cut button and the confetti on the way.
  app::Outcome play(app::Plan plan, double limit = 30.0) {
    app::PlanRunner runner(*runtime, plan);
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      if (runner.tick() != app::Outcome::Running) break;
      runtime->frame(1.0 / 60.0);
      if (cutHolder() && cutHolder()->activeInHierarchy()) sawCutButton = true;
      for (FinishZone* f : game()->map()->gameObject().getComponentsInChildren<FinishZone>()) {
        if (f->confettiVFX && f->confettiVFX->isPlaying() && confettiAt < 0) confettiAt = now();
      }
      if (game()->state() == Game::States::Win && winAt < 0) winAt = now();
    }
    return runner.outcome();
  }
  double now() const { return runtime->world().time().time; }
  engine::GameObject* cutHolder() const {
    return game()->menuGame && game()->menuGame->cutButton ? game()->menuGame->cutButton->gameObject().parent() : nullptr;
  }
  std::string label() const { return game()->tLevel ? game()->tLevel->text() : ""; }
  std::string mapName() const { return game()->map() ? game()->map()->gameObject().name() : ""; }
  /// Presses a button of a screen, a few frames after it was shown (its handlers are set then).
  void press(engine::Ref<engine::Button>& b) {
    ASSERT_TRUE(b);
    frames(3);
    b->onClick().invoke();
    frames(2);
  }
  /// Plays, then drags the pin to a fraction of its track at a finger's pace and lets it settle.
  void dragTo(float fraction, double settle = 0.0) {
    if (game()->state() == Game::States::Home) press(game()->menuHome->bPlay);
    Map* map = game()->map();
    const float length = map->trackPath->length();
    float at = 0.0f;
    while (at < fraction) {
      at = std::min(fraction, at + app::PlanRunner::kDragSpeed / 60.0f / length);
      map->pin->pinDrag->dragTowards(map->trackPath->pointAtFraction(at));
      runtime->frame(1.0 / 60.0);
    }
    seconds(settle);
  }

  bool sawCutButton = false;
  double confettiAt = -1.0;
  double winAt = -1.0;
};

TEST_F(LevelScenario, ALevelWonEndToEndRaisesTheStoredLevelAndNextShowsTheNextMap) {
  // Of this process alone: test runs of other checkouts share the temporary folder.
  const std::string dir = ::testing::TempDir() + "/snipdrop-win-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  {
    engine::SqlitePrefsStore store(dir);
    app::RuntimeConfig config;
    config.assetsDir = assetsDir();
    config.prefs = &store;
    runtime = std::make_unique<app::Runtime>(config);
    ASSERT_TRUE(runtime->loadScene("Scenes/Main"));
    frames(2);
    EXPECT_EQ(label(), "Level 1");
    EXPECT_EQ(mapName(), "Map0");
    EXPECT_EQ(play({0.875f, 1.6f}), app::Outcome::Won);
    EXPECT_TRUE(sawCutButton) << "the cut button shows while the pin is in the cutting area";
    ASSERT_GE(confettiAt, 0.0);
    EXPECT_NEAR(winAt - confettiAt, 0.25, 0.05) << "the win comes 0.25 s after the confetti";
    EXPECT_EQ(store.getInt("LEVEL1"), 2);
    EXPECT_EQ(label(), "Level 1") << "the label changes only at the next home screen";
    press(game()->menuWin->bNext);
    EXPECT_EQ(game()->state(), Game::States::Home);
    EXPECT_EQ(mapName(), "Map1");
    EXPECT_EQ(label(), "Level 2");
    runtime->shutdown();
    runtime.reset();
  }
  {
    engine::SqlitePrefsStore reopened(dir);
    EXPECT_EQ(reopened.getInt("LEVEL1"), 2) << "the raised level survives a restart";
  }
  std::filesystem::remove_all(dir);
}

TEST_F(LevelScenario, RestingInALoseZoneLosesAndRetryReplaysTheSameTemplate) {
  start(3);  // Map2: the left part of the cutting area hangs over a lose zone
  EXPECT_EQ(play({0.05f, 1.0f}), app::Outcome::Lost);
  EXPECT_FALSE(player()->isDead);
  EXPECT_EQ(prefs.getInt("LEVEL1"), 3) << "a loss keeps the level";
  press(game()->menuLose->bRetry);
  EXPECT_EQ(mapName(), "Map2");
  EXPECT_EQ(label(), "Level 3");
}

TEST_F(LevelScenario, ATrapKillsAndTheLossFollowsHalfASecondLater) {
  start(5);  // Map4: spikes under the left of the cutting area
  app::PlanRunner runner(*runtime, {0.08f, 1.0f});
  double diedAt = -1.0, lostAt = -1.0;
  for (int i = 0; i < 60 * 20 && runner.tick() == app::Outcome::Running; ++i) {
    runtime->frame(1.0 / 60.0);
    if (player()->isDead && diedAt < 0) diedAt = now();
    if (game()->state() == Game::States::Lose && lostAt < 0) lostAt = now();
  }
  ASSERT_GE(diedAt, 0.0) << "the body should have touched the spikes";
  ASSERT_GE(lostAt, 0.0);
  EXPECT_NEAR(lostAt - diedAt, 0.5, 0.05);
  auto* renderer = player()->gameObject().getComponentInChildren<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FALSE(renderer->enabled()) << "the dead character is hidden";
}

TEST_F(LevelScenario, ASawCrossingTheRopeCutsIt) {
  start(9);  // Map8: a saw travels across the line from the pin down to the body
  ASSERT_TRUE(player()->currentRope);
  press(game()->menuHome->bPlay);
  auto* track = game()->map()->trackPath.get();
  ASSERT_NE(track, nullptr);
  // Hold the pin right above the saw's path and wait for it.
  const glm::vec3 above = {-1.0f, track->worldPoint(0).y, 0.0f};
  for (int i = 0; i < 60 * 6 && player()->currentRope; ++i) {
    game()->map()->pin->pinDrag->dragTowards(above);
    runtime->frame(1.0 / 60.0);
  }
  EXPECT_FALSE(player()->currentRope) << "the saw crossing the rope's line cuts it";
}

TEST_F(LevelScenario, TheTrackEndDropsThePinAndTheRope) {
  start(10);  // Map9: the track runs out over spikes
  dragTo(1.0f, 0.5);
  EXPECT_FALSE(player()->currentRope);
  auto* pinBody = game()->map()->pin->gameObject().getComponent<engine::Rigidbody>();
  ASSERT_NE(pinBody, nullptr);
  EXPECT_FALSE(pinBody->isKinematic) << "the pin falls";
  EXPECT_FALSE(game()->map()->pin->pinSelectable->enabled());
}

TEST_F(LevelScenario, SwitchesActOnceWhenTheBodyTouchesThem) {
  struct Case {
    int level;
    float via;
  };
  for (const Case c : {Case{11, 1.0f}, Case{12, 1.0f}, Case{13, 1.0f}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    start(c.level);
    const size_t pointsBefore = game()->map()->trackPath->count();
    dragTo(c.via, 2.0);
    Map* map = game()->map();
    if (auto* doors = map->gameObject().getComponentInChildren<DoorSwitchItem>()) {
      EXPECT_NEAR(doors->leftDoor->transform().localScale().x, 0.15f, 1e-3f) << "the doors opened";
    }
    if (auto* stop = map->gameObject().getComponentInChildren<StopTrapsSwitchItem>()) {
      auto* collider = stop->gameObject().getComponent<engine::Collider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_FALSE(collider->enabled()) << "the trap is stopped";
      EXPECT_FALSE(runtime->world().system<engine::TweenSystem>()->isTweening(stop->gameObject()));
    }
    if (map->gameObject().getComponentInChildren<TrackLockSwitchItem>()) {
      EXPECT_GT(map->trackPath->count(), pointsBefore) << "the track was extended";
    }
    runtime.reset();
  }
}

TEST_F(LevelScenario, TheTutorialFingerFollowsThePlayer) {
  start(1);  // Map0: the drag tutorial and a tutorial cutting area
  TutoFingerPin* finger = game()->menuGame->tutoFingerPin.get();
  ASSERT_NE(finger, nullptr);
  EXPECT_FALSE(finger->gameObject().activeSelf()) << "hidden on the home screen";
  press(game()->menuHome->bPlay);
  EXPECT_TRUE(finger->gameObject().activeSelf()) << "the drag tutorial starts with play";
  game()->map()->pin->pinSelectable->select(0);
  EXPECT_FALSE(finger->gameObject().activeSelf()) << "touching the pin ends it";
  dragTo(0.9f, 0.3);
  EXPECT_TRUE(cutHolder()->activeInHierarchy());
  EXPECT_TRUE(finger->gameObject().activeSelf()) << "the tutorial cutting area taps the cut button";
  engine::PointerEventData e;
  game()->menuGame->cutButton->OnPointerDown(e);
  EXPECT_FALSE(finger->gameObject().activeSelf()) << "a real press ends the button tutorial";
  game()->menuGame->cutButton->OnPointerUp(e);
}

TEST_F(LevelScenario, PastTheLastTemplateALostLevelIsReplayedOnTheSameRandomTemplate) {
  start(40);
  const std::string first = mapName();
  ASSERT_FALSE(first.empty());
  const int index = std::atoi(first.c_str() + 3);
  EXPECT_GE(index, 5) << "later levels draw from all but the first five";
  press(game()->menuHome->bPlay);
  player()->Die();
  seconds(0.6);
  EXPECT_EQ(game()->state(), Game::States::Lose);
  press(game()->menuLose->bRetry);
  EXPECT_EQ(mapName(), first);
  EXPECT_EQ(label(), "Level 40");
}


TEST_F(LevelScenario, ACutRopeIsDrawnAsTwoPiecesThePinsHangingFromThePin) {
  start(3);
  dragTo(0.5f, 0.5);
  engine::Rope* rope = game()->map()->rope.get();
  ASSERT_NE(rope, nullptr);
  player()->CutRope();
  seconds(0.8);  // the body falls away from the pin
  const float element = rope->simulation()->elements()[0].restLength;
  const auto* line = rope->gameObject().getComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  std::vector<glm::vec3> points;
  std::vector<size_t> ends;
  line->worldPieces(points, ends);
  ASSERT_EQ(ends.size(), 2u) << "one line per piece of the torn rope";
  const glm::vec3 pin = game()->map()->pin->transform().position();
  EXPECT_LT(glm::distance(points.front(), pin), 0.05f) << "the first piece hangs from the pin";
  EXPECT_LT(points[ends[0] - 1].y, pin.y) << "and hangs down";
  size_t first = 0;
  for (const size_t end : ends) {
    EXPECT_GT(end - first, 1u) << "every piece is a line";
    for (size_t i = first + 1; i < end; ++i) {
      EXPECT_LT(glm::distance(points[i - 1], points[i]), 2.0f * element) << "no line across the tear";
    }
    first = end;
  }
  EXPECT_EQ(points.size(), rope->particleCount());
  press(game()->menuGame->bBack);  // the next map's rope is whole again: one line
  const auto* next = game()->map()->rope->gameObject().getComponent<engine::LineRenderer>();
  ASSERT_NE(next, nullptr);
  next->worldPieces(points, ends);
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_EQ(points.size(), game()->map()->rope->particleCount());
}

// A body that stops where no zone decides, or falls out of the level, ends the level with a loss
// within two seconds, through the game's own loss.
TEST_F(LevelScenario, EveryLevelEndsWhereverTheBodyStops) {
  struct Case {
    const char* what;
    float pin;  ///< where the rope is cut, as a fraction of level 1's track
  };
  // Level 1: a white ledge under the start of the track, a gap, then the finish.
  for (const Case c : {Case{"at rest on the ledge", 0.0f}, Case{"through the gap, out of the level", 0.43f}}) {
    SCOPED_TRACE(c.what);
    start(1);
    dragTo(c.pin, 1.0);
    player()->CutRope();
    engine::Rigidbody* spine = player()->gameObject().getComponent<EntityRagdoll>()->spineRigidbody.get();
    glm::vec3 last = spine->transform().position();
    double movedAt = now(), leftAt = -1.0, lostAt = -1.0;
    for (int i = 0; i < 60 * 15 && lostAt < 0; ++i) {
      frames(1);
      const glm::vec3 p = spine->transform().position();
      if (glm::distance(p, last) > 0.05f) {
        movedAt = now();
        last = p;
      }
      if (leftAt < 0 && p.y < -12.0f) leftAt = now();
      if (game()->state() == Game::States::Lose) lostAt = now();
    }
    ASSERT_GE(lostAt, 0.0) << "the level ended";
    EXPECT_LE(lostAt - (leftAt >= 0 ? leftAt : movedAt), 2.0);
    runtime.reset();
  }
  // Held by the rope the body may hang still for as long as the player likes.
  start(1);
  dragTo(0.3f, 6.0);
  EXPECT_EQ(game()->state(), Game::States::Playing);
}

TEST_F(LevelScenario, TheLocksTrackExtensionMovesNoPinAndAFingerHeldPastTheEndIsFollowedAtTheDragsPace) {
  start(13);  // Map12: the track ends at a lock until the body touches its switch
  press(game()->menuHome->bPlay);
  Map* map = game()->map();
  MovablePin* pin = map->pin.get();
  pin->pinSelectable->select(0);
  const glm::vec3 farRight = map->trackPath->worldPoint(map->trackPath->count() - 1) + glm::vec3(8, 0, 0);
  for (int i = 0; i < 90; ++i) {  // a finger held far past the end of the track
    pin->pinDrag->dragTowards(farRight);
    frames(1);
  }
  const glm::vec3 atEnd = pin->transform().position();
  for (TrackLockSwitchItem* lock : map->gameObject().getComponentsInChildren<TrackLockSwitchItem>()) {
    lock->OnActivateAction();
  }
  EXPECT_EQ(pin->transform().position(), atEnd) << "extending the track moves no pin";
  const float step = pin->pinDrag->maxSpeed / 60.0f;
  glm::vec3 before = atEnd;
  float fastest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    pin->pinDrag->dragTowards(farRight);
    EXPECT_LE(glm::distance(pin->transform().position(), before), step + 1e-4f);
    before = pin->transform().position();
    frames(1);
    for (const auto& b : player()->gameObject().getComponent<EntityRagdoll>()->Bones()) {
      fastest = std::max(fastest, glm::length(b->velocity()));
    }
  }
  EXPECT_NEAR(before.x, map->trackPath->worldPoint(map->trackPath->count() - 1).x, 1e-3f) << "it got to the new end";
  // Dragged at 10 m/s, the swinging body's head and hands peak at 12 to 26 m/s depending on
  // which frames carry the physics steps; a flung body goes at 30 m/s and more.
  EXPECT_LT(fastest, 30.0f) << "the body follows without being flung";
}

}  // namespace
}  // namespace snipdrop::test
