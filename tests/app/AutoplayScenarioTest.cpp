// The autoplay plays levels in a row as a player would: the same look at the home screen before
// every attempt, and, when asked, a Back or a loss before a level's winning attempt.
#include "GameFixture.h"

#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "game/levels/DataManager.h"

namespace snipdrop::test {
namespace {

TEST_F(GameFixture, TheAutoplayLooksAtTheHomeScreenAsLongBeforeEveryAttempt) {
  start(1);
  std::ifstream in(assetsDir() + "/Maps/Plans.json");
  const nlohmann::json plans = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(plans.is_object());
  // Level 2 is first left with Back after a 2 m drag, level 3 first lost.
  app::AutoplayDriver driver(*runtime, plans, [](int level) {
    app::Rehearsal r;
    if (level == 2) r = {app::Rehearsal::Kind::Back, 2.0f};
    if (level == 3) r.kind = app::Rehearsal::Kind::Loss;
    return r;
  });
  driver.setPrinting(false);
  std::vector<double> homeAt, looked;
  std::vector<float> delays;
  game()->onStateChange().addListener([&](Game::States s) {
    const double now = runtime->world().time().time;
    if (s == Game::States::Home) homeAt.push_back(now);
    if (s == Game::States::Playing && !homeAt.empty()) looked.push_back(now - homeAt.back());
  });
  for (int i = 0; i < 60 * 120 && (PGBehaviour::dataManager()->GetLevel() <= 3 || game()->state() != Game::States::Home);
       ++i) {
    driver.tick();
    frames(1);
  }
  // The first home screen came up before the listener was there: the looks start with the second.
  ASSERT_GE(driver.attempts().size(), 5u);
  ASSERT_EQ(looked.size() + 1, driver.attempts().size());
  for (size_t i = 0; i < looked.size(); ++i) {
    const app::Attempt& a = driver.attempts()[i + 1];
    SCOPED_TRACE("attempt " + std::to_string(i + 1) + " at level " + std::to_string(a.level));
    // The plan's own delay (the phase of a saw) is part of the plan; nothing else may differ. The
    // autoplay starts looking at the first frame that shows the home screen.
    const auto plan = plans.find(std::to_string(a.map));
    const double delay = a.rehearsal == app::Rehearsal::Kind::None && plan != plans.end() ? plan->value("delay", 0.0) : 0.0;
    EXPECT_NEAR(looked[i] - delay, app::PlanRunner::kHomeWait + 1.0 / 60.0, 0.5 / 60.0);
  }
  EXPECT_EQ(driver.attempts()[1].rehearsal, app::Rehearsal::Kind::Back);
  EXPECT_EQ(driver.attempts()[1].outcome, app::Outcome::Abandoned);
  EXPECT_EQ(driver.attempts()[3].rehearsal, app::Rehearsal::Kind::Loss);
  EXPECT_EQ(driver.attempts()[3].outcome, app::Outcome::Lost);
  EXPECT_EQ(driver.firstAttemptWinsInARow(), 3);
}

}  // namespace
}  // namespace snipdrop::test
