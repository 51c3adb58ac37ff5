#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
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

int run(const Options& options) {
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  if (!options.logFile.empty() && !engine::Log::setFile(options.logFile)) {
    std::fprintf(stderr, "snipdrop: cannot open log file '%s'\n", options.logFile.c_str());
    return 1;
  }
  if (options.printPrefs) return printPrefs(dataDir);

  engine::QuitSignals::install();
  engine::SqlitePrefsStore prefs(dataDir);
  engine::Screen screen;
  int exitCode = 0;
  {
    engine::World world;
    world.provide<engine::PrefsStore>(&prefs);
    world.provide<engine::Screen>(&screen);

    const double frameDt = 1.0 / options.fps;
    long frame = 0;
    double elapsed = 0.0;
    for (;;) {
      if (engine::QuitSignals::requested()) break;
      if (options.frames && frame >= *options.frames) break;
      if (options.seconds && elapsed + 1e-9 >= *options.seconds) break;
      world.runFrame(frameDt);
      ++frame;
      elapsed += frameDt;
    }
    world.shutdown();
  }
  prefs.save();
  engine::QuitSignals::uninstall();
  return exitCode;
}

}  // namespace app
