#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"
#include "engine/platform/StandardStreams.h"

int main(int argc, char** argv) {
  // Before anything opens a file: a missing stdout must not become the store's descriptor, and a
  // reader that goes away must not kill a run in the middle of saving.
  engine::ensureStandardStreams();
  engine::ignoreBrokenPipes();
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::parseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), app::usage().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::usage().c_str(), stdout);
    return 0;
  }
  return app::run(parsed.options);
}
