#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AutoplayDriver.h"
#include "app/Runtime.h"
#include "engine/core/FramePacer.h"
#include "engine/core/Log.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/QuitSignals.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/BuildKind.h"
#include "services/hub/PGDataFolder.h"
#include "services/hub/PGManager.h"

namespace app {

// The sample the services act on (a development build may force one) next to the stored one.
void printSample() {
  PGManager* hub = PGManager::instance.get();
  ABTestingManager* ab = hub ? hub->abTestingManager() : nullptr;
  engine::PrefsStore* prefs = hub ? hub->world().service<engine::PrefsStore>() : nullptr;
  const char* kind = IsDevelopmentBuild() ? "development" : "store";
  if (!ab) {
    std::printf("ab sample: none (no A/B testing manager), %s build\n", kind);
    return;
  }
  const std::string sample = ab->GetPlayerSample();
  std::printf("ab sample: %s (stored: %s), %s build\n", sample.c_str(),
              prefs ? prefs->getString("PG_PLAYER_SAMPLE", "-").c_str() : "-", kind);
  std::fflush(stdout);
}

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

  PGDataFolder serviceFolder{dataDir};

  RuntimeConfig config;
  config.assetsDir = options.assetsDir;
  config.prefs = &prefs;
  config.window = window;
  config.windowSize = options.window;
  config.offscreenRendering = offscreen;
  config.shaderCacheFolder = dataDir + "/shaders";
  int exitCode = 0;
  {
    Runtime runtime(config);
    runtime.world().provide<PGDataFolder>(&serviceFolder);
    if (!script.empty()) runtime.world().addSystem<engine::ScriptedInput>(runtime.input(), script);
    std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay) {
      nlohmann::json plans = loadPlans(runtime);
      autoplay = std::make_unique<AutoplayDriver>(runtime, std::move(plans));
    }
    if (!runtime.loadScene(options.scene)) {
      std::fprintf(stderr, "snipdrop: cannot load the scene '%s' from the assets folder\n", options.scene.c_str());
      exitCode = 1;
    } else {
      const double fixedDt = 1.0 / options.fps;
      auto last = std::chrono::steady_clock::now();
      long frame = 0;
      double elapsed = 0.0;
      // A window is paced to its display (or to --fps); a headless run goes as fast as it can.
      engine::SteadyFrameClock clock;
      std::optional<engine::FramePacer> pacer;
      if (window) {
        pacer.emplace(clock, runtime.framePacing(options.fpsGiven ? options.fps : 0.0));
        engine::Log::info(pacer->mode() == engine::FramePacer::Mode::Probing
                              ? "frames: vsync asked for; watching the first frames to see that it blocks"
                              : "frames: no vsync; limited to " +
                                    std::to_string(static_cast<int>(1.0 / pacer->interval() + 0.5)) + " per second");
      }
      bool resumed = false;
      for (;;) {
        if (engine::QuitSignals::requested()) break;
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds && elapsed + 1e-9 >= *options.seconds) break;
        if (!runtime.pumpEvents()) break;
        if (runtime.paused()) {
          // Minimised or in the background: nothing is simulated or drawn until it is back.
          runtime.waitForEvents(100);
          pacer->restart();
          resumed = true;
          continue;
        }
        if (autoplay) autoplay->tick();
        double dt = fixedDt;
        if (window) {
          const auto now = std::chrono::steady_clock::now();
          dt = std::chrono::duration<double>(now - last).count();
          last = now;
          if (frame == 0 || resumed) dt = fixedDt;
          resumed = false;
        }
        if (!options.screenshot.empty() && frame + 1 == options.screenshotFrame) {
          runtime.graphics().requestScreenshot(options.screenshot);
        }
        runtime.frame(dt);
        ++frame;
        elapsed += dt;
        if (pacer) {
          const engine::FramePacer::Mode before = pacer->mode();
          pacer->endFrame();
          if (pacer->mode() != before) {
            engine::Log::info(pacer->mode() == engine::FramePacer::Mode::Vsync
                                  ? "frames: vsync blocks, frames follow the display"
                                  : "frames: vsync does not block; limited to " +
                                        std::to_string(static_cast<int>(1.0 / pacer->interval() + 0.5)) + " per second");
          }
        }
      }
      if (options.printSample) printSample();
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
  return exitCode;
}

}  // namespace app
