/*
 * Turns parsed options into one process run: either a short task that prints the stored values or
 * imports a configuration, or a session of the game. A session makes its services first, opens the
 * stores beside the window when there is one, lends their addresses to the Runtime's world, then
 * loads a scene and loops over events, autoplay and frames. The Runtime sits in an inner scope so
 * that it is destroyed before the preferences, HTTP client and outbox it borrows. Queued posts are
 * drained and preferences saved after that scope, when nothing in the scene can add to them.
 */
#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/core/FramePacer.h"
#include "app/EngineRegistration.h"
#include "app/PlanFile.h"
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
#include "engine/core/Aside.h"
#include "engine/core/Log.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/StandardStreams.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/net/HttpClient.h"
#include "engine/net/PostOutbox.h"
#include "engine/platform/WallClock.h"
#include "services/analytics/BackendRoot.h"
#include "services/analytics/ConfigImport.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/BuildKind.h"
#include "services/hub/PGDataFolder.h"
#include "services/hub/PGManager.h"

namespace app {

// The sample the services act on (a development build may force one) next to the stored one.
void printSample() {
  // Each step down may be missing: without a hub both the manager and the store are null. The call
  // needs the hub's world, so run makes it before the Runtime is shut down.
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

// Opens the store straight from the data folder, with no window or services, and writes entry by
// entry, so the lines before a failure are already out. The result serves as the process exit
// code.
int printPrefs(const std::string& dataDir) {
  engine::SqlitePrefsStore store(dataDir);
  for (const engine::PrefsEntry& e : store.entries()) {
    nlohmann::json line;
    line["key"] = e.key;
    line["type"] = std::string(engine::kindName(engine::kindOf(e.value)));
    // The visitor passes on the value in the type it is stored as, so a number is printed as a
    // number and text as a quoted string.
    std::visit([&](const auto& v) { line["value"] = v; }, e.value);
    std::string error;
    // An indent of -1 keeps the object on one line. The replace handler matters because dump
    // throws on invalid UTF-8 by default: one damaged string would end the listing, whereas here
    // its bad bytes become replacement characters.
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

// The registry is filled with the engine's and the game's components before the folder that uses
// it is made. Neither a window nor a Runtime is needed.
std::vector<std::string> checkLevelCatalogue(const std::string& assetsDir) {
  engine::ComponentRegistry registry;
  registerEngineComponents(registry);
  registerGameComponents(registry);
  engine::ResourceFolder folder(findAssetsDir(assetsDir), registry);
  return LevelCatalogue::Build(folder).problems();
}

// Each early return comes before the quit signals are installed and the stores opened, so it has
// nothing to undo. Past that point there is a single exit at the bottom, and failures travel there
// in exitCode.
int run(const Options& options) {
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  if (!options.logFile.empty() && !engine::Log::setFile(options.logFile)) {
    std::fprintf(stderr, "snipdrop: cannot open log file '%s'\n", options.logFile.c_str());
    return 1;
  }
  if (options.printPrefs) return printPrefs(dataDir);
  engine::HttpSettings net;
  net.requestTimeoutMs = options.requestTimeoutMs;
  // Connecting is part of the request, so its limit may not exceed the whole: with a request
  // timeout of 2000 ms the connect limit is 2000 or its default, whichever is smaller.
  net.connectTimeoutMs = std::min<long>(net.connectTimeoutMs, options.requestTimeoutMs);
  if (options.importConfig) {
    engine::HttpClient http(net);
    const ConfigImport::Result r = ConfigImport::Run(findAssetsDir(options.assetsDir), options.backend, http, static_cast<int>(options.requestTimeoutMs));
    std::fprintf(r.ok ? stdout : stderr, "snipdrop: %s\n", r.message.c_str());
    return r.ok ? 0 : 1;
  }

  const bool window = !options.headless;
  const bool offscreen = options.headless && !options.screenshot.empty();
  // A screenshot of a headless run renders into a hidden window of SDL's offscreen driver.
  if (offscreen && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // SDL reads the driver variables when its video and audio start, so both are set before the
  // Runtime is made. A value already in the environment wins.
  if (options.headless && !std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);

  // The script is read and parsed ahead of the window and the stores, so a mistake in it ends the
  // run early with a message.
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

  // From here a quit signal is a flag that the main loop polls once per pass, which lets the run
  // end through the normal teardown.
  engine::QuitSignals::install();

  PGDataFolder serviceFolder{dataDir};
  BackendRoot backendRoot{options.backend};
  // Backend calls outlive the scene: a session posted at quit is given a moment to arrive, and
  // what does not arrive stays in the outbox for the next launch.
  engine::HttpClient http(net);
  // Nothing goes out (and libcurl is not loaded) before the first frame is on screen.
  http.setHeld(true);
  engine::PostOutbox outbox(http, [] { return engine::WallClock::system().nowUnixMs(); });
  // The two stores open while the window does (a first launch creates their files: several
  // milliseconds of writes); they are taken before the first scene loads, the first thing that
  // reads them. Without a window nothing would overlap: they open when taken.
  std::unique_ptr<engine::SqlitePrefsStore> prefs;
  auto openStores = [&] {
    auto opened = std::make_unique<engine::SqlitePrefsStore>(dataDir);
    // The requested level goes in before the store is handed over, so whatever reads this key
    // afterwards finds the option's value.
    if (options.level) opened->setInt("LEVEL1", *options.level);
    outbox.open(dataDir + "/outbox.db");
    return opened;
  };
  // The task works on outbox, dataDir and options by reference. They are declared earlier and so
  // outlive it, but outbox must be left alone here until stores.get() has returned.
  std::future<std::unique_ptr<engine::SqlitePrefsStore>> stores = engine::runAside(window, openStores);

  RuntimeConfig config;
  config.assetsDir = options.assetsDir;
  config.window = window;
  config.windowSize = options.window;
  config.offscreenRendering = offscreen;
  config.dataDir = dataDir;
  config.shaderCacheFolder = dataDir + "/shaders";
  config.firstScene = options.scene;
  // A failure inside the scope below sets this instead of returning, so that shutdown, drain and
  // save still take place.
  int exitCode = 0;
  {
    Runtime runtime(config);
    // Waits if the stores are still opening, and rethrows anything the task threw. Asking for the
    // result before the Runtime is made would lose the overlap with opening the window.
    prefs = stores.get();
    runtime.world().provide<engine::PrefsStore>(prefs.get());
    runtime.world().provide<PGDataFolder>(&serviceFolder);
    runtime.world().provide<BackendRoot>(&backendRoot);
    runtime.world().provide<engine::HttpClient>(&http);
    runtime.world().provide<engine::PostOutbox>(&outbox);
    if (!script.empty()) runtime.world().addSystem<engine::ScriptedInput>(runtime.input(), script);
    std::unique_ptr<AutoplayDriver> autoplay;
    if (options.autoplay) {
      const nlohmann::json plans = loadPlans(runtime);
      AutoplayDriver::RehearsalFor before;
      if (!options.autoplayBefore.empty()) {
        Rehearsal r;
        // Text other than "loss" or "death" means going back. "back:2.5" sets backMetres to 2.5,
        // while plain "back" keeps the default of Rehearsal.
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
      // Without a window each frame advances the game by this step whatever the real time spent:
      // at 50 frames per second, 0.02 s.
      const double fixedDt = 1.0 / options.fps;
      auto last = std::chrono::steady_clock::now();
      long frame = 0;
      double elapsed = 0.0;
      // A window is paced to its display (or to --fps); a headless run goes as fast as it can.
      engine::SteadyFrameClock clock;
      std::optional<engine::FramePacer> pacer;
      if (window) {
        pacer.emplace(clock, runtime.framePacing(options.fpsGiven ? options.fps : 0.0));
        // Adding 0.5 before the cast rounds to the nearest whole rate: an interval of 0.01667 s
        // gives about 59.99, which prints as 60 and not 59.
        engine::Log::info(pacer->mode() == engine::FramePacer::Mode::Probing
                              ? "frames: vsync asked for; watching the first frames to see that it blocks"
                              : "frames: no vsync; limited to " +
                                    std::to_string(static_cast<int>(1.0 / pacer->interval() + 0.5)) + " per second");
      }
      bool resumed = false;
      // The limits are tested before a frame is run, so a frame limit of 0 draws nothing. The 1e-9
      // absorbs rounding in the summed time: sixty steps of 1/60 may add up to just under 1.0, and
      // would otherwise cost a sixty-first frame.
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
        // The driver acts ahead of runtime.frame, so a drag or press it makes is in place for the
        // frame that follows.
        if (autoplay) autoplay->tick();
        double dt = fixedDt;
        if (window) {
          const auto now = std::chrono::steady_clock::now();
          dt = std::chrono::duration<double>(now - last).count();
          last = now;
          // The measured gap would include loading before the first frame, or the whole time spent
          // paused; one fixed step stands in so that the game does not leap ahead.
          if (frame == 0 || resumed) dt = fixedDt;
          resumed = false;
        }
        // frame counts finished frames, hence the + 1: screenshotFrame 1 is the first frame. The
        // request has to precede the drawing it captures.
        if (!options.screenshot.empty() && frame + 1 == options.screenshotFrame) {
          runtime.graphics().requestScreenshot(options.screenshot);
        }
        runtime.frame(dt);
        if (frame == 0) http.setHeld(false);
        ++frame;
        elapsed += dt;
        if (pacer) {
          // The mode is compared around endFrame because that call may settle the probing; the
          // result is logged just when it changes.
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
    if (autoplay) {
      std::printf("autoplay: %d level(s) won at the first attempt in a row from level 1\n",
                  autoplay->firstAttemptWinsInARow());
    }
    runtime.shutdown();
  }
  http.setHeld(false);  // a run that ended before its first frame still sends what it queued
  // The wait at exit is capped at 3 s: a request timeout of 10000 ms waits up to 3000, one of 1000
  // up to 1000.
  outbox.drain(static_cast<int>(std::min<long>(options.requestTimeoutMs, 3000)));
  prefs->save();
  engine::QuitSignals::uninstall();
  engine::Log::flush();
  return exitCode;
}

}  // namespace app
