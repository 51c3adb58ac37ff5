#pragma once

#include <string>

/// The games backend root given on the command line (`--backend ROOT`, e.g.
/// "http://127.0.0.1:3000/v"), which replaces both the production and the development root. The
/// app provides it to the world; without one the configured roots are used.
struct BackendRoot {
  std::string root;
};
