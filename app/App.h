#pragma once

#include "app/Options.h"

namespace app {

/// Runs the executable with parsed options; returns the process exit code.
int run(const Options& options);

/// Prints every stored value as one JSON object per line.
int printPrefs(const std::string& dataDir);

}  // namespace app
