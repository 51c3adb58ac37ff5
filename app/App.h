#pragma once

#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

/// Runs the executable with parsed options; returns the process exit code.
int run(const Options& options);

/// Prints every stored value as one JSON object per line.
int printPrefs(const std::string& dataDir);

/// Loads and checks every level template of the resource folder `assetsDir` as the game's
/// catalogue does; one line per template the game would leave out (each also logged), none when
/// every template can be played.
std::vector<std::string> checkLevelCatalogue(const std::string& assetsDir);

}  // namespace app
