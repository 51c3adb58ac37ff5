#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/EngineRegistration.h"
#include "app/PlanFile.h"
#include "app/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/assets/ComponentRegistry.h"
#include "game/Registration.h"
#include "game/levels/DataManager.h"
#include "game/levels/LevelCatalogue.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "engine/assets/FileText.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/StandardStreams.h"
#include "engine/prefs/SqlitePrefsStore.h"

namespace app {

int printPrefs(const std::string& dataDir) {
  engine::SqlitePrefsStore store(dataDir);
  for (const engine::PrefsEntry& e : store.entries()) {
    nlohmann::json line;
    line["key"] = e.key;
    line["type"] = std::string(engine::kindName(engine::kindOf(e.value)));
    std::visit([&](const auto& v) { line["value"] = v; }, e.value);
    std::string error;
    switch (engine::writeStdout(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error)) {
      case engine::OutputStatus::Written: break;
      case engine::OutputStatus::Closed: return 0;  // `| head`: the reader has all it wanted
      case engine::OutputStatus::Failed:
        std::fprintf(stderr, "snipdrop: cannot print the stored values: %s\n", error.c_str());
        return 1;
    }
  }
  return 0;
}

std::vector<std::string> checkLevelCatalogue(const std::string& assetsDir) {
  engine::ComponentRegistry registry;
  registerEngineComponents(registry);
  registerGameComponents(registry);
  engine::ResourceFolder folder(findAssetsDir(assetsDir), registry);
  return LevelCatalogue::Build(folder).problems();
}

namespace {

// Plays the levels with the stored plans of the level checker, one after the other.
class AutoplayDriver {
 public:
  AutoplayDriver(Runtime& runtime, PlanTable plans) : runtime_(runtime), plans_(std::move(plans)) {}

  void tick() {
    Game* game = PGBehaviour::game();
    if (!game || !game->map()) return;
    if (!runner_) {
      if (game->state() != Game::States::Home) return;
      templateIndex_ = templateIndexOf(*game->map());
      const auto it = plans_.find(templateIndex_);
      const app::Plan plan = it != plans_.end() ? it->second : kNoPlan;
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
    // Status lines are for whoever watches; with nobody reading (a closed pipe) play goes on.
    status("autoplay: level " + std::to_string(level_) + " (Map" + std::to_string(templateIndex_) + "): " +
           outcomeName(o));
    // A reset keeps the bones' poses, so a plan found on a fresh start can miss after earlier
    // attempts. After a few, move on to the next level rather than loop for ever (said so).
    failures_ = o == Outcome::Won ? 0 : failures_ + 1;
    if (failures_ >= kMaxAttempts && PGBehaviour::dataManager()) {
      status("autoplay: level " + std::to_string(level_) + " (Map" + std::to_string(templateIndex_) +
             "): skipped after " + std::to_string(failures_) + " attempts");
      PGBehaviour::dataManager()->NextLevel();
      if (game->resourcesManager()) game->resourcesManager()->mapLast.reset();
      failures_ = 0;
    }
    pendingPress_ = true;
    pressAt_ = runtime_.world().time().time + 0.6;
  }

 private:
  /// Without a stored plan the pin goes to the middle of the track.
  static constexpr app::Plan kNoPlan{0.5f, 0.0f, -1.0f, 1.5f, 0.0f};

  static void status(const std::string& line) {
    std::string error;
    if (engine::writeStdout(line + "\n", &error) == engine::OutputStatus::Failed && !stdoutFailed_) {
      stdoutFailed_ = true;
      engine::Log::error("autoplay: cannot print status lines: " + error);
    }
  }

  static int templateIndexOf(Map& map) {
    const std::string& n = map.gameObject().name();
    return n.rfind("Map", 0) == 0 ? std::atoi(n.c_str() + 3) : -1;
  }

  Runtime& runtime_;
  PlanTable plans_;
  static inline bool stdoutFailed_ = false;
  std::unique_ptr<PlanRunner> runner_;
  int templateIndex_ = -1;
  int level_ = 0;
  bool pendingPress_ = false;
  double pressAt_ = 0.0;
  int failures_ = 0;
  static constexpr int kMaxAttempts = 3;
};

// The stored plans of the level checker; an unreadable file or entry costs only its plans.
PlanTable readPlans(const std::filesystem::path& file) {
  PlanTable plans;
  std::vector<std::string> problems;
  std::string error;
  if (!readPlanFile(file, plans, problems, error)) {
    engine::Log::error("autoplay: " + error + "; the pin goes to the middle of each track");
  }
  for (const std::string& p : problems) engine::Log::error("autoplay: " + p + "; that level plays without a plan");
  return plans;
}

}  // namespace

int run(const Options& options) {
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  if (!options.logFile.empty() && !engine::Log::setFile(options.logFile)) {
    std::fprintf(stderr, "snipdrop: cannot open log file '%s'\n", options.logFile.c_str());
    return 1;
  }
  if (options.printPrefs) return printPrefs(dataDir);

  const bool window = !options.headless;
  const bool offscreen = options.headless && !options.screenshot.empty();
  // A screenshot of a headless run renders into a hidden window of SDL's offscreen driver.
  if (offscreen && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (options.headless && !std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::vector<engine::ScriptedInput::Step> script;
  if (!options.inputScript.empty()) {
    std::string text, error;
    // Same cap as a level template: a script is a list of finger events, never megabytes.
    if (!engine::readFileText(options.inputScript, engine::ResourceFolder::kDefaultMaxFileBytes, text, error)) {
      std::fprintf(stderr, "snipdrop: cannot read the input script '%s': %s\n", options.inputScript.c_str(),
                   error.c_str());
      return 1;
    }
    if (!engine::ScriptedInput::parse(text, script, error)) {
      std::fprintf(stderr, "snipdrop: input script '%s': %s\n", options.inputScript.c_str(), error.c_str());
      return 1;
    }
  }

  engine::QuitSignals::install();
  engine::SqlitePrefsStore prefs(dataDir);
  if (options.level) prefs.setInt("LEVEL1", *options.level);

  RuntimeConfig config;
  config.assetsDir = options.assetsDir;
  config.prefs = &prefs;
  config.window = window;
  config.windowSize = options.window;
  config.offscreenRendering = offscreen;
  int exitCode = 0;
  {
    Runtime runtime(config);
    if (!script.empty()) runtime.world().addSystem<engine::ScriptedInput>(runtime.input(), script);
    std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay) {
      autoplay = std::make_unique<AutoplayDriver>(runtime, readPlans(runtime.resources().root() / "Maps/Plans.json"));
    }
    if (!runtime.loadScene(options.scene)) {
      std::fprintf(stderr, "snipdrop: cannot load the scene '%s' from the assets folder\n", options.scene.c_str());
      exitCode = 1;
    } else {
      const double fixedDt = 1.0 / options.fps;
      auto last = std::chrono::steady_clock::now();
      long frame = 0;
      double elapsed = 0.0;
      for (;;) {
        if (engine::QuitSignals::requested()) break;
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds && elapsed + 1e-9 >= *options.seconds) break;
        if (!runtime.pumpEvents()) break;
        if (autoplay) autoplay->tick();
        double dt = fixedDt;
        if (window) {
          const auto now = std::chrono::steady_clock::now();
          dt = std::chrono::duration<double>(now - last).count();
          last = now;
          if (frame == 0) dt = fixedDt;
        }
        if (!options.screenshot.empty() && frame + 1 == options.screenshotFrame) {
          runtime.graphics().requestScreenshot(options.screenshot);
        }
        runtime.frame(dt);
        ++frame;
        elapsed += dt;
        if (window && !runtime.graphics().rendering()) {
          // No GL: keep a window run from spinning a core.
          std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
      }
      if (!options.screenshot.empty() && runtime.graphics().lastScreenshot().empty()) {
        std::fprintf(stderr, "snipdrop: no screenshot was written (the run ended before frame %ld or nothing "
                             "was rendered)\n", options.screenshotFrame);
        exitCode = 1;
      }
    }
    runtime.shutdown();
  }
  prefs.save();
  engine::QuitSignals::uninstall();
  engine::Log::flush();
  return exitCode;
}

}  // namespace app
