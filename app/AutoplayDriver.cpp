#include "app/AutoplayDriver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/levels/DataManager.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"

namespace app {
namespace {

int templateIndexOf(Map& map) {
  const std::string& n = map.gameObject().name();
  return n.rfind("Map", 0) == 0 ? std::atoi(n.c_str() + 3) : -1;
}

}  // namespace

void AutoplayDriver::tick() {
  if (tapThroughAds(runtime_)) return;
  Game* game = PGBehaviour::game();
  if (!game || !game->map()) return;
  if (!runner_) {
    if (game->state() != Game::States::Home) return;
    templateIndex_ = templateIndexOf(*game->map());
    // Without a stored plan the pin goes to the middle of the track.
    app::Plan plan{0.5f};
    if (const auto it = plans_.find(templateIndex_); it != plans_.end()) plan = it->second;
    level_ = PGBehaviour::dataManager() ? PGBehaviour::dataManager()->GetLevel() : 0;
    runner_ = std::make_unique<PlanRunner>(runtime_, plan);
  }
  if (pendingPress_) {
    // Back home for the next attempt, once the end screen has been up for a moment (its
    // buttons are wired when it starts): Next after a win, Retry after a loss, back otherwise.
    if (game->state() == Game::States::Home) {
      pendingPress_ = false;
      runner_.reset();
      return;
    }
    if (runtime_.world().time().time < pressAt_) return;
    engine::Button* b = nullptr;
    if (game->state() == Game::States::Win && game->menuWin) b = game->menuWin->bNext.get();
    else if (game->state() == Game::States::Lose && game->menuLose) b = game->menuLose->bRetry.get();
    else if (game->menuGame) b = game->menuGame->bBack.get();
    if (b) b->onClick().invoke();
    pressAt_ = runtime_.world().time().time + 0.2;
    return;
  }
  const Outcome o = runner_->tick();
  if (o == Outcome::Running) return;
  ++attempts_;
  std::printf("autoplay: level %d (Map%d): %s\n", level_, templateIndex_, outcomeName(o));
  std::fflush(stdout);
  // A reset keeps the bones' poses, so a plan found on a fresh start can miss after earlier
  // attempts. After a few, move on to the next level rather than loop for ever (said so).
  failures_ = o == Outcome::Won ? 0 : failures_ + 1;
  if (failures_ >= kMaxAttempts && PGBehaviour::dataManager()) {
    std::printf("autoplay: level %d (Map%d): skipped after %d attempts\n", level_, templateIndex_, failures_);
    PGBehaviour::dataManager()->NextLevel();
    if (game->resourcesManager()) game->resourcesManager()->mapLast.reset();
    failures_ = 0;
  }
  pendingPress_ = true;
  pressAt_ = runtime_.world().time().time + 0.6;
}

PlanTable loadPlans(Runtime& runtime) {
  PlanTable plans;
  std::vector<std::string> problems;
  std::string error;
  if (!readPlanFile(runtime.resources().root() / "Maps/Plans.json", plans, problems, error)) {
    engine::Log::error("autoplay: " + error + "; the pin goes to the middle of each track");
  }
  for (const std::string& p : problems) engine::Log::error("autoplay: " + p + "; that level plays without a plan");
  return plans;
}

}  // namespace app
