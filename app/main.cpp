#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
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
