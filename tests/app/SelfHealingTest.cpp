// A body that went non-finite (the fault a long session once hit) must not outlive the next
// reset: the character is rebuilt from its template, one line says so, and the level can be won.

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "GameFixture.h"
#include "app/Autoplay.h"
#include "app/PlanFile.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeSimulation.h"
#include "engine/ui/Button.h"
#include "game/session/Menus.h"

namespace snipdrop::test {
namespace {

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether every object and body of the character, and every particle of its rope, is finite
// (and within the level: a body 1e30 m out is not "fine").
bool characterFinite(Player& player) {
  const auto sane = [](const glm::vec3& v) { return finite(v) && glm::length(v) < 1e4f; };
  for (engine::Rigidbody* b : player.gameObject().getComponentsInChildren<engine::Rigidbody>(true)) {
    if (!sane(b->velocity()) || !sane(b->transform().position())) return false;
  }
  if (engine::Rope* rope = player.currentRope.get()) {
    for (size_t i = 0; i < rope->particleCount(); ++i) {
      if (!finite(rope->particlePosition(i))) return false;
    }
  }
  return true;
}

class SelfHealing : public GameFixture {
 protected:
  size_t repairLines(const engine::LogCapture& log) {
    size_t n = 0;
    for (const auto& l : log.lines()) n += l.text.find("after the reset: rebuilt") != std::string::npos ? 1 : 0;
    return n;
  }

  // The level is won with its stored plan, and nothing more is said about non-finite state.
  void winsLevelOne(const engine::LogCapture& log) {
    app::PlanTable plans;
    std::vector<std::string> problems;
    std::string error;
    ASSERT_TRUE(app::readPlanFile(assetsDir() + "/Maps/Plans.json", plans, problems, error)) << error;
    ASSERT_EQ(plans.count(0), 1u);
    // As autoplay does: the runner sees the game leave Home and come back, and waits there.
    app::PlanRunner runner(*runtime, plans.at(0));
    if (game()->state() == Game::States::Home) game()->menuHome->bPlay->onClick().invoke();
    ASSERT_EQ(game()->state(), Game::States::Playing);
    runner.tick();
    game()->menuGame->bBack->onClick().invoke();
    for (int frame = 0; frame < 60 * 40 && runner.tick() == app::Outcome::Running; ++frame) frames(1);
    EXPECT_EQ(runner.outcome(), app::Outcome::Won);
    EXPECT_TRUE(characterFinite(*player()));
    EXPECT_EQ(repairLines(log), 1u);
  }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(SelfHealing, ARopeThatWentNonFiniteOnTheHomeScreenIsBuiltAgainWhenPlayStarts) {
  start(1);
  seconds(0.5);
  engine::Rope* rope = player()->currentRope.get();
  ASSERT_NE(rope, nullptr);
  engine::RopeParticle& p = rope->simulation()->particle(rope->particleCount() / 2);
  p.position = p.previous = p.velocity = glm::vec3(kNaN);
  frames(3);
  ASSERT_FALSE(characterFinite(*player())) << "the poison did not take; the test shows nothing";

  engine::LogCapture log;
  game()->menuHome->bPlay->onClick().invoke();  // Playing resets the player on the same map
  EXPECT_TRUE(characterFinite(*player()));
  EXPECT_EQ(repairLines(log), 1u);
  EXPECT_EQ(player()->currentRope.get(), rope) << "the same rope, built again";
  frames(60);
  EXPECT_TRUE(characterFinite(*player()));
  winsLevelOne(log);
}

TEST_F(SelfHealing, ABoneThatWentNonFiniteInPlayIsPutBackAtTheNextReset) {
  start(1);
  game()->menuHome->bPlay->onClick().invoke();
  seconds(0.5);
  engine::Rigidbody* bone = nullptr;
  for (engine::Rigidbody* b : player()->gameObject().getComponentsInChildren<engine::Rigidbody>()) {
    if (b->gameObject().name() != player()->gameObject().name()) bone = b;
  }
  ASSERT_NE(bone, nullptr);
  // Far beyond anything a fall gives: within a few steps the solver's numbers overflow.
  bone->setVelocity(glm::vec3(1e30f, -1e30f, 1e30f));
  frames(30);
  ASSERT_FALSE(characterFinite(*player())) << "the poison did not take; the test shows nothing";

  engine::LogCapture log;
  game()->menuGame->bBack->onClick().invoke();  // back home: a new map and a reset
  ASSERT_EQ(game()->state(), Game::States::Home);
  EXPECT_TRUE(characterFinite(*player()));
  EXPECT_EQ(repairLines(log), 1u);
  winsLevelOne(log);
}

TEST_F(SelfHealing, AFiniteResetChangesNothingAndSaysNothing) {
  start(1);
  engine::LogCapture log;
  seconds(2.0);
  game()->menuHome->bPlay->onClick().invoke();
  seconds(1.0);
  game()->menuGame->bBack->onClick().invoke();
  EXPECT_FALSE(log.contains("not finite"));
}

}  // namespace
}  // namespace snipdrop::test
