#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

/// The command line of the `snipdrop` executable.
struct Options {
  bool help = false;
  bool headless = false;
  std::optional<long> frames;     ///< stop after this many frames
  std::optional<double> seconds;  ///< stop after this much game-loop time
  double fps = 60.0;              ///< frame rate of a headless run; with fpsGiven, the cap of a window
  bool fpsGiven = false;          ///< --fps was on the command line
  std::string dataDir;            ///< empty: $XDG_DATA_HOME/snipdrop or ~/.local/share/snipdrop
  std::string assetsDir;          ///< empty: the assets folder found next to the executable or in the source tree
  std::string logFile;
  bool printPrefs = false;
  bool printSample = false;  ///< print the player's A/B sample and the build kind at the end of the run
  std::optional<std::pair<int, int>> window;  ///< --window WxH
  std::string screenshot;
  long screenshotFrame = 60;
  bool autoplay = false;
  /// What the autoplay does at each level before it plays to win: "" (nothing), "loss" (plays its
  /// losing plan), "death" (dies under the pin), "back" or "back:M" (drags the pin M metres,
  /// default 5, and goes back home).
  std::string autoplayBefore;
  std::optional<int> level;
  std::string inputScript;
  std::string scene = "Scenes/Main";
  std::string backend;            ///< --backend ROOT: the games backend's root (e.g. http://127.0.0.1:3000/v)
  bool importConfig = false;      ///< fetch the game's settings from the backend into the configuration asset
  long requestTimeoutMs = 30000;  ///< whole-request limit of backend calls
};

struct ParseResult {
  Options options;
  std::string error;  ///< one line naming the bad option; empty when the line parsed
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();
/// The data folder to use when --data-dir is not given.
std::string defaultDataDir();

}  // namespace app
