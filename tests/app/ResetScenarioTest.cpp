// Every attempt starts calm: whatever came before (a win, a loss, a death, Back with the pin
// anywhere, a lock level that extended its track), the body at the first physics step after Play
// is where, and as still as, it is on a fresh start of that level.
#include "GameFixture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "engine/input/FingerSelectable.h"
#include "engine/input/Path.h"
#include "engine/input/PathDrag.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/ui/Button.h"
#include "game/mechanics/Switches.h"
#include "game/session/Menus.h"

namespace snipdrop::test {
namespace {

struct Bone {
  std::string name;
  glm::vec3 fromPin{0.0f};  ///< position relative to the pin
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};
};
using BodyState = std::vector<Bone>;

class ResetScenario : public GameFixture {
 protected:
  BodyState capture() {
    BodyState s;
    const glm::vec3 pin = game()->map()->pin->transform().position();
    for (const auto& rb : player()->gameObject().getComponent<EntityRagdoll>()->Bones()) {
      s.push_back({rb->gameObject().name(), rb->transform().position() - pin, rb->transform().rotation(),
                   rb->velocity(), rb->angularVelocity()});
    }
    return s;
  }

  /// On the home screen: waits as the autoplay does, presses Play, and returns the body's state
  /// right after the reset (`atReset`) and after the first physics step.
  BodyState firstPlayStep(BodyState* atReset = nullptr) {
    EXPECT_EQ(game()->state(), Game::States::Home);
    seconds(app::PlanRunner::kHomeWait);
    game()->menuHome->bPlay->onClick().invoke();
    EXPECT_EQ(game()->state(), Game::States::Playing);
    if (atReset) *atReset = capture();
    const double stepped = runtime->world().time().fixedTime;
    for (int i = 0; i < 5 && runtime->world().time().fixedTime == stepped; ++i) frames(1);
    return capture();
  }

  /// The level checker's winning plan for a template.
  static app::Plan storedPlan(int map) {
    std::ifstream in(assetsDir() + "/Maps/Plans.json");
    const nlohmann::json plans = nlohmann::json::parse(in, nullptr, false);
    return app::planFrom(plans.is_object() ? plans.value(std::to_string(map), nlohmann::json()) : nlohmann::json());
  }

  /// Plays a plan to its end (Play included).
  app::Outcome play(const app::Plan& plan) {
    app::PlanRunner runner(*runtime, plan);
    for (int i = 0; i < 60 * 30 && runner.tick() == app::Outcome::Running; ++i) frames(1);
    return runner.outcome();
  }

  /// Plays a plan from the home screen and returns, for every frame in play, the raw bits of each
  /// bone's pose and velocities; `outcome` gets the plan's end.
  std::vector<std::vector<float>> trace(const app::Plan& plan, app::Outcome& outcome) {
    app::PlanRunner runner(*runtime, plan);
    std::vector<std::vector<float>> out;
    for (int i = 0; i < 60 * 30 && runner.tick() == app::Outcome::Running; ++i) {
      frames(1);
      if (game()->state() != Game::States::Playing) continue;
      std::vector<float>& f = out.emplace_back();
      for (const auto& rb : player()->gameObject().getComponent<EntityRagdoll>()->Bones()) {
        const glm::vec3 p = rb->transform().position();
        const glm::quat q = rb->transform().rotation();
        const glm::vec3 v = rb->velocity();
        const glm::vec3 w = rb->angularVelocity();
        f.insert(f.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z});
      }
    }
    outcome = runner.outcome();
    return out;
  }

  void press(engine::Ref<engine::Button>& b) {
    frames(3);
    b->onClick().invoke();
    frames(1);
  }

  /// Drags the pin `metres` along its track at a finger's pace, from Home or Playing.
  void dragMetres(float metres) {
    if (game()->state() == Game::States::Home) press(game()->menuHome->bPlay);
    Map* map = game()->map();
    map->pin->pinSelectable->select(0);
    const float length = map->trackPath->length();
    for (float at = 0.0f; at < metres;) {
      at = std::min(metres, at + app::PlanRunner::kDragSpeed / 60.0f);
      map->pin->pinDrag->dragTowards(map->trackPath->pointAtFraction(at / length));
      frames(1);
    }
    seconds(0.5);
  }

  /// What was played before an attempt: from `startLevel`'s home screen, `before` brings the game
  /// to the home screen of `level`, the level whose fresh start the attempt must equal.
  struct History {
    const char* what;
    int startLevel;
    std::function<void()> before;
    int level;
  };

  std::function<void()> winThenNext(int map) {
    return [this, map] {
      ASSERT_EQ(play(storedPlan(map)), app::Outcome::Won);
      press(game()->menuWin->bNext);
    };
  }
  std::function<void()> lossThenRetry() {
    return [this] {
      ASSERT_EQ(play({0.05f, 1.0f}), app::Outcome::Lost);
      press(game()->menuLose->bRetry);
    };
  }
  std::function<void()> backAfterDragging(float metres) {
    return [this, metres] {
      dragMetres(metres);
      press(game()->menuGame->bBack);
    };
  }

  /// Starts `h.startLevel`, plays its history and checks that it ends on `h.level`'s home screen.
  void playHistory(const History& h) {
    start(h.startLevel);
    seconds(app::PlanRunner::kHomeWait);
    h.before();
    if (HasFatalFailure()) return;
    ASSERT_EQ(game()->state(), Game::States::Home);
    ASSERT_EQ(prefs.getInt("LEVEL1"), h.level);
  }
};

TEST_F(ResetScenario, TheFirstPlayStepIsTheSameWhateverCameBefore) {
  const std::vector<History> cases = {
      {"a win, then Next", 1,
       winThenNext(0),
       2},
      {"a loss in a lose zone, then Retry", 3,
       lossThenRetry(),
       3},
      {"a death on spikes (the hidden bones fall on), then Retry", 5,
       [this] {
         ASSERT_EQ(play({0.08f, 1.0f}), app::Outcome::Lost);
         ASSERT_TRUE(player()->isDead);
         seconds(1.0);
         press(game()->menuLose->bRetry);
       },
       5},
      {"Back with the pin where it started", 3,
       backAfterDragging(0.0f),
       3},
      {"Back after moving the pin 2 m", 3,
       backAfterDragging(2.0f),
       3},
      {"Back after moving the pin 6 m", 3,
       backAfterDragging(6.0f),
       3},
      {"a cut and a fall, then Back while the body falls", 4,
       [this] {
         dragMetres(3.0f);
         player()->CutRope();
         seconds(0.4);
         press(game()->menuGame->bBack);
       },
       4},
      {"a lock level: the track extended, the pin moved along it, then Back", 13,
       [this] {
         dragMetres(4.0f);
         for (TrackLockSwitchItem* lock : game()->map()->gameObject().getComponentsInChildren<TrackLockSwitchItem>()) {
           lock->OnActivateAction();
         }
         dragMetres(8.0f);
         press(game()->menuGame->bBack);
       },
       13},
  };
  std::map<int, BodyState> fresh;
  for (const History& c : cases) {
    if (fresh.count(c.level)) continue;
    start(c.level);
    fresh[c.level] = firstPlayStep();
    runtime.reset();
  }
  for (const History& c : cases) {
    SCOPED_TRACE(c.what);
    playHistory(c);
    if (HasFatalFailure()) return;
    BodyState atReset;
    const BodyState s = firstPlayStep(&atReset);
    const BodyState& f = fresh[c.level];
    ASSERT_EQ(s.size(), f.size());
    float dp = 0, da = 0, dv = 0, dw = 0, v0 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      dp = std::max(dp, glm::distance(s[i].fromPin, f[i].fromPin));
      da = std::max(da, glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(s[i].rotation, f[i].rotation))))));
      dv = std::max(dv, glm::distance(s[i].velocity, f[i].velocity));
      dw = std::max(dw, glm::distance(s[i].angularVelocity, f[i].angularVelocity));
      v0 = std::max({v0, glm::length(atReset[i].velocity), glm::length(atReset[i].angularVelocity)});
    }
    RecordProperty(std::string("worst ") + c.what, std::to_string(dp * 100) + " cm, " + std::to_string(da) + " deg, " +
                   std::to_string(dv) + " m/s, " + std::to_string(dw) + " rad/s; at the reset " + std::to_string(v0));
    for (size_t i = 0; i < s.size(); ++i) {
      SCOPED_TRACE(s[i].name);
      EXPECT_LT(glm::length(atReset[i].velocity), 0.01f) << "at the reset";
      EXPECT_LT(glm::length(atReset[i].angularVelocity), 0.01f) << "at the reset";
      EXPECT_LT(glm::distance(s[i].fromPin, f[i].fromPin), 0.01f);
      const float turn = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(s[i].rotation, f[i].rotation)))));
      EXPECT_LT(turn, 1.0f);
      EXPECT_LT(glm::distance(s[i].velocity, f[i].velocity), 0.01f);
      EXPECT_LT(glm::distance(s[i].angularVelocity, f[i].angularVelocity), 0.01f);
    }
    runtime.reset();
  }
}

// Not only the first step: the whole attempt, played by the level's stored plan, must be the
// one a fresh start of that level plays, to the bit, whatever was played before it.
TEST_F(ResetScenario, AnAttemptPlaysToTheBitAsOnAFreshStart) {
  const std::vector<History> cases = {
      {"a win, then Next", 7,
       winThenNext(6),
       8},
      {"Back with the pin where it started", 8,
       backAfterDragging(0.0f),
       8},
      {"a loss in a lose zone, then Retry", 3,
       lossThenRetry(),
       3},
      {"Back after moving the pin 5 m", 3,
       backAfterDragging(5.0f),
       3},
  };
  std::map<int, std::vector<std::vector<float>>> fresh;
  for (const History& c : cases) {
    if (fresh.count(c.level)) continue;
    start(c.level);
    app::Outcome outcome;
    fresh[c.level] = trace(storedPlan(c.level - 1), outcome);
    EXPECT_EQ(outcome, app::Outcome::Won) << "level " << c.level << " from a fresh start";
    EXPECT_GT(fresh[c.level].size(), 60u) << "frames in play";
    runtime.reset();
  }
  for (const History& c : cases) {
    SCOPED_TRACE(c.what);
    playHistory(c);
    if (HasFatalFailure()) return;
    app::Outcome outcome;
    const std::vector<std::vector<float>> t = trace(storedPlan(c.level - 1), outcome);
    const std::vector<std::vector<float>>& f = fresh[c.level];
    std::size_t firstDifference = 0;
    while (firstDifference < t.size() && firstDifference < f.size() &&
           std::memcmp(t[firstDifference].data(), f[firstDifference].data(), t[firstDifference].size() * sizeof(float)) == 0) {
      ++firstDifference;
    }
    EXPECT_EQ(t.size(), f.size()) << "frames in play";
    EXPECT_EQ(firstDifference, f.size()) << "the bones first differ in frame " << firstDifference << " of play";
    EXPECT_EQ(outcome, app::Outcome::Won);
    runtime.reset();
  }
}

}  // namespace
}  // namespace snipdrop::test
