#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/ui/Button.h"
#include "game/levels/DataManager.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "engine/core/Log.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/QuitSignals.h"
#include "engine/prefs/SqlitePrefsStore.h"

namespace app {

int printPrefs(const std::string& dataDir) {
  engine::SqlitePrefsStore store(dataDir);
  for (const engine::PrefsEntry& e : store.entries()) {
    nlohmann::json line;
    line["key"] = e.key;
    line["type"] = std::string(engine::kindName(engine::kindOf(e.value)));
    std::visit([&](const auto& v) { line["value"] = v; }, e.value);
    std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  return 0;
}

namespace {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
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
    if (!readFile(options.inputScript, text)) {
      std::fprintf(stderr, "snipdrop: cannot read the input script '%s'\n", options.inputScript.c_str());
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
      std::string text;
      const std::string plansPath = runtime.resources().root().string() + "/Maps/Plans.json";
      nlohmann::json plans = readFile(plansPath, text) ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
      if (!plans.is_object()) {
        engine::Log::error("autoplay: no plans in " + plansPath + "; the pin goes to the middle of each track");
        plans = nlohmann::json::object();
      }
      AutoplayDriver::RehearsalFor before;
      if (!options.autoplayBefore.empty()) {
        Rehearsal r;
        r.kind = options.autoplayBefore == "loss"    ? Rehearsal::Kind::Loss
                 : options.autoplayBefore == "death" ? Rehearsal::Kind::Death
                                                     : Rehearsal::Kind::Back;
        if (options.autoplayBefore.rfind("back:", 0) == 0) r.backMetres = std::stof(options.autoplayBefore.substr(5));
        before = [r](int) { return r; };
      }
      autoplay = std::make_unique<AutoplayDriver>(runtime, plans, before);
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
    if (autoplay) {
      std::printf("autoplay: %d level(s) won at the first attempt in a row from level 1\n",
                  autoplay->firstAttemptWinsInARow());
    }
    runtime.shutdown();
  }
  prefs.save();
  engine::QuitSignals::uninstall();
  return exitCode;
}

}  // namespace app
