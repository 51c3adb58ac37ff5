/*
 * Turns the command line into an Options value, or into one line saying what is wrong with it.
 * parseOptions walks the arguments once, left to right: a local helper fetches an option's value,
 * two strict parsers read the numbers, and the first error ends the walk. Options are stored as
 * they are met, so a repeated one keeps its last value. The usage text and the default data folder
 * are built apart from the parsing.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {
namespace {

// Accepts s only if strtol reads it to the end: "12x" stops at the x and fails. Leading spaces and
// a sign pass, as strtol allows them, so callers check the range themselves. out is written only
// on success.
bool parseLong(const std::string& s, long& out) {
  // An empty string would otherwise pass as 0, since end would already point at the terminator.
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older error would reject a good
  // number.
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // strtod also reads "nan" and "inf". NaN has to stop here, because a check such as s < 0 is
  // false for it and would let it through.
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

// The names, limits and defaults in this text repeat parseOptions and the initial values in
// Options by hand, so a change there needs one here.
std::string usage() {
  return "usage: snipdrop [options]\n"
         "  --help                 show this help\n"
         "  --headless             run without a window or audio device\n"
         "  --frames N             stop after N frames\n"
         "  --seconds S            stop after S seconds of frames\n"
         "  --fps F                frame rate of a headless run (default 60); in a window, the\n"
         "                         most frames per second (default: the display's refresh rate)\n"
         "  --data-dir DIR         where the store and logs live\n"
         "  --assets DIR           the packaged resources folder\n"
         "  --log-file FILE        also write the log to FILE\n"
         "  --print-prefs          print every stored value as JSON lines and exit\n"
         "  --print-sample         at the end of the run, print the A/B sample the services act on\n"
         "  --window WxH           window size in pixels\n"
         "  --screenshot FILE      write a PNG of the screen after --screenshot-frame frames\n"
         "  --screenshot-frame N   frame of the screenshot (default 60)\n"
         "  --autoplay             let the built-in solver play the levels\n"
         "  --autoplay-before WHAT before each level's winning attempt: loss (play its losing plan),\n"
         "                         death (die under the pin), back or back:M (drag the pin M metres,\n"
         "                         default 5, then Back)\n"
         "  --level N              start at level N (stores it)\n"
         "  --input-script FILE    replay timed finger events from a JSON file\n"
         "  --scene PATH           scene to load (default Scenes/Main)\n"
         "  --backend ROOT         games backend root, e.g. http://127.0.0.1:3000/v (default: the configuration's)\n"
         "  --import-config        fetch the game's settings from the backend into the configuration asset and exit\n"
         "  --request-timeout MS   whole-request limit of backend calls (default 30000)\n";
}

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty variable counts as unset. With HOME=/home/u and no XDG_DATA_HOME the result is
  // /home/u/.local/share/snipdrop; with neither, it is relative to the working directory. The
  // folder is only named, not created.
  if (xdg && *xdg) return std::string(xdg) + "/snipdrop";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/snipdrop";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Returns a copy of r, so options read before the bad one come back with the error; callers have
  // to look at error first.
  auto fail = [&](const std::string& msg) {
    r.error = msg;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop doesn't take it for an option next. The argument is used
    // as it is, even if it starts with dashes.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--print-prefs") {
      o.printPrefs = true;
    } else if (a == "--print-sample") {
      o.printSample = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--autoplay-before") {
      double m = 0;
      // rfind at position 0 tests for a prefix. "back:2.5" gives m = 2.5, while "back:" fails
      // because parseDouble refuses an empty string. m serves only this check: the text itself is
      // stored.
      const bool ok = value(v) && (v == "loss" || v == "death" || v == "back" ||
                                   (v.rfind("back:", 0) == 0 && parseDouble(v.substr(5), m) && m >= 0 && m <= 100));
      if (!ok) return fail("snipdrop: --autoplay-before needs loss, death, back or back:M (0 <= M <= 100)");
      o.autoplayBefore = v;
      o.autoplay = true;
    } else if (a == "--frames") {
      long n = 0;
      if (!value(v) || !parseLong(v, n) || n < 0) return fail("snipdrop: --frames needs a whole number >= 0");
      o.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v) || !parseDouble(v, s) || s < 0) return fail("snipdrop: --seconds needs a number >= 0");
      o.seconds = s;
    } else if (a == "--fps") {
      double f = 0;
      if (!value(v) || !parseDouble(v, f) || f <= 0 || f > 10000) return fail("snipdrop: --fps needs a number in (0, 10000]");
      o.fps = f;
      o.fpsGiven = true;
    } else if (a == "--data-dir") {
      // An empty argument is refused too, since an empty string in Options means the option was
      // not given.
      if (!value(o.dataDir) || o.dataDir.empty()) return fail("snipdrop: --data-dir needs a folder");
    } else if (a == "--assets") {
      if (!value(o.assetsDir) || o.assetsDir.empty()) return fail("snipdrop: --assets needs a folder");
    } else if (a == "--log-file") {
      if (!value(o.logFile) || o.logFile.empty()) return fail("snipdrop: --log-file needs a file");
    } else if (a == "--window") {
      long w = 0, h = 0;
      // A missing value is folded into "no x found", so one test covers both. For "540x1163" x is
      // 3, giving 540 and 1163. With sides of at most 16384, the casts to int below lose nothing.
      const size_t x = value(v) ? v.find('x') : std::string::npos;
      if (x == std::string::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 16384 || h > 16384)
        return fail("snipdrop: --window needs WxH, e.g. 540x1163");
      o.window = std::make_pair(static_cast<int>(w), static_cast<int>(h));
    } else if (a == "--screenshot") {
      if (!value(o.screenshot) || o.screenshot.empty()) return fail("snipdrop: --screenshot needs a file");
    } else if (a == "--screenshot-frame") {
      long n = 0;
      if (!value(v) || !parseLong(v, n) || n < 1) return fail("snipdrop: --screenshot-frame needs a whole number >= 1");
      o.screenshotFrame = n;
    } else if (a == "--level") {
      long n = 0;
      if (!value(v) || !parseLong(v, n) || n < 1 || n > 1000000) return fail("snipdrop: --level needs a whole number >= 1");
      o.level = static_cast<int>(n);
    } else if (a == "--input-script") {
      if (!value(o.inputScript) || o.inputScript.empty()) return fail("snipdrop: --input-script needs a file");
    } else if (a == "--scene") {
      if (!value(o.scene) || o.scene.empty()) return fail("snipdrop: --scene needs a resource path");
    } else if (a == "--backend") {
      if (!value(o.backend) || (o.backend.rfind("http://", 0) != 0 && o.backend.rfind("https://", 0) != 0))
        return fail("snipdrop: --backend needs an http:// or https:// root, e.g. http://127.0.0.1:3000/v");
    } else if (a == "--import-config") {
      o.importConfig = true;
    } else if (a == "--request-timeout") {
      long n = 0;
      if (!value(v) || !parseLong(v, n) || n < 10 || n > 600000) return fail("snipdrop: --request-timeout needs milliseconds from 10 to 600000");
      o.requestTimeoutMs = n;
    } else {
      // A form like --frames=10 ends up here, because a value has to be a separate argument.
      return fail("snipdrop: unknown option '" + a + "'");
    }
  }
  return r;
}

}  // namespace app
