// The snipdrop executable as a user starts it: broken level content, a broken plan file, huge
// inputs, a closed output and quit signals. Every run must end with exit 0 (or a clear refusal),
// one line naming the file, and no abort.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Process.h"

namespace snipdrop::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Without the variable the path is relative to the working directory, so the tests must then run
// from the source folder.
std::string sourceAssets() {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  return std::string(src ? src : ".") + "/assets";
}

/// A private folder for one test: a copy of the game's assets to break, and a data folder.
class Sandbox {
 public:
  // `mkdtemp` replaces the X's in `pattern` itself, so the string holds the real folder name
  // afterwards. Only the assets are copied here; the data folder is just a path until something
  // creates it.
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "snipdrop-process-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root_ = pattern;
    fs::copy(sourceAssets(), assets(), fs::copy_options::recursive);
  }
  // Full owner rights are put back on Map4.json before the folder is removed. Both calls report
  // through `ec` instead of throwing, so a map that a test deleted does no harm here.
  ~Sandbox() {
    std::error_code ec;
    fs::permissions(assets() + "/Maps/Map4.json", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  // The destructor deletes the folder, so a copy would remove it while the other object still uses
  // it.
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::string assets() const { return (root_ / "assets").string(); }
  std::string data() const { return (root_ / "data").string(); }
  std::string path(const std::string& name) const { return (root_ / name).string(); }

  // A missing or malformed file makes `json::parse` throw, which fails the calling test.
  json read(const std::string& rel) const {
    std::ifstream in(assets() + "/" + rel);
    return json::parse(in);
  }
  void write(const std::string& rel, const std::string& text) const {
    std::ofstream(assets() + "/" + rel, std::ios::binary | std::ios::trunc) << text;
  }
  void writeJson(const std::string& rel, const json& j) const { write(rel, j.dump(1)); }

 private:
  fs::path root_;
};

ProcessResult snipdrop(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
  return runProcess(SNIPDROP_BINARY, args, options);
}

/// A pin written out in the map instead of the shared pin template, with `ropeComponents` on its rope.
json inlinePin(const json& ropeComponents, bool withRope = true) {
  // `json::array` is spelled out because nlohmann reads a braced list of pairs that start with
  // strings as an object, not as an array.
  json pin = {{"name", "Pin"}, {"tag", "Pin"}, {"components", json::array({{{"type", "MovablePin"}}})}};
  if (withRope) {
    pin["children"] = json::array({{{"name", "RopeSolver"},
                                    {"components", json::array({{{"type", "RopeSolver"}}})},
                                    {"children", json::array({{{"name", "Rope"}, {"components", ropeComponents}}})}}});
  }
  return pin;
}

// Looks only at the direct children of the map's root. A pin is recognised by its prefab
// reference, so one already written inline is not replaced a second time.
void replacePin(json& map, const json& pin) {
  for (json& child : map["children"]) {
    if (child.value("prefab", "") == "Prefabs/Pin") child = pin;
  }
}

struct ContentFault {
  const char* name;
  std::function<void(const Sandbox&)> make;  ///< breaks level 5's template (Maps/Map4)
  const char* line;                          ///< the one line that must name it
  bool autoplay = false;
  const char* file = "Map4.json";            ///< named by that line and by no other
};

// Templates count from 0 and levels from 1, so level 5 uses Map4 and the plan under key "4".
const ContentFault kContentFaults[] = {
    {"MissingMap", [](const Sandbox& s) { fs::remove(s.assets() + "/Maps/Map4.json"); },
     "level template Maps/Map4.json is missing"},
    {"FolderInPlaceOfTheMap",
     [](const Sandbox& s) {
       // The file has to go first: a directory cannot be created where a file of that name exists.
       fs::remove(s.assets() + "/Maps/Map4.json");
       fs::create_directory(s.assets() + "/Maps/Map4.json");
     },
     "level template Maps/Map4.json is a folder, not a file"},
    {"LinkOutOfTheFolder",
     [](const Sandbox& s) {
       // The map moves to the sandbox root, beside the assets folder. The link therefore leads to
       // an intact map, and its location is the only thing wrong.
       fs::rename(s.assets() + "/Maps/Map4.json", s.path("Map4.json"));
       fs::create_symlink(s.path("Map4.json"), s.assets() + "/Maps/Map4.json");
     },
     "level template Maps/Map4.json is a link that leads out of the resource folder"},
    {"MapWithoutItsPin",
     [](const Sandbox& s) {
       json map = s.read("Maps/Map4.json");
       // A reference, so erasing from it changes `map`, which is then written back.
       json& children = map["children"];
       for (size_t i = 0; i < children.size(); ++i) {
         if (children[i].value("prefab", "") == "Prefabs/Pin") children.erase(i);
       }
       s.writeJson("Maps/Map4.json", map);
     },
     "level template Maps/Map4.json has no MovablePin"},
    {"MapWithoutItsRope",
     [](const Sandbox& s) {
       json map = s.read("Maps/Map4.json");
       // With `withRope` false the component list is not used; the pin gets no children at all.
       replacePin(map, inlinePin(json::array(), false));
       s.writeJson("Maps/Map4.json", map);
     },
     "level template Maps/Map4.json has no Rope under its pin"},
    {"RopeWithOneAttachment",
     [](const Sandbox& s) {
       json map = s.read("Maps/Map4.json");
       replacePin(map, inlinePin(json::array({{{"type", "Rope"}},
                                             {{"type", "RopeAttachment"}, {"target", {{"ref", "Pin"}}},
                                              {"mode", "Static"}, {"particles", {0}}}})));
       s.writeJson("Maps/Map4.json", map);
     },
     "level template Maps/Map4.json its rope 'Rope' has 1 RopeAttachment, it needs two"},
    {"RopeOfTwoBillionParticles",
     [](const Sandbox& s) {
       json map = s.read("Maps/Map4.json");
       // Two billion still fits in a 32-bit int (at most 2147483647), so it is the range check
       // from 1 to 4096 that has to refuse it, not an overflow. Both attachments are present, so
       // their number is not at fault.
       replacePin(map, inlinePin(json::array({{{"type", "Rope"}, {"particleCount", 2000000000}},
                                             {{"type", "RopeAttachment"}}, {{"type", "RopeAttachment"}}})));
       s.writeJson("Maps/Map4.json", map);
     },
     "prefab Maps/Map4.json: object 'Map4/Pin/RopeSolver/Rope': component 'Rope', field 'particleCount': "
     "2000000000 is out of range [1, 4096]"},
    {"TwoBillionConfettiParticles",
     [](const Sandbox& s) {
       json map = s.read("Maps/Map4.json");
       for (json& child : map["children"]) {
         if (child.value("name", "") != "Finish") continue;
         // Set on every component of the first child of Finish, so the position of the
         // ParticleSystem in the list does not matter. The value is written as a floating-point
         // number, yet the message must show it as 2000000000.
         for (json& c : child["children"][0]["components"]) c["maxParticles"] = 2e9;
       }
       s.writeJson("Maps/Map4.json", map);
     },
     "prefab Maps/Map4.json: object 'Map4/Finish/Confetti': component 'ParticleSystem', field 'maxParticles': "
     "2000000000 is out of range [1, 10000]"},
    {"PlanThatIsNotANumber", [](const Sandbox& s) { s.write("Maps/Plans.json", R"({"4": {"pin": "abc"}})"); },
     "Plans.json: entry \"4\": field 'pin': expected a number from 0 to 1, got string \"abc\"", true, "Plans.json"},
    {"PlanFileThatIsNotAnObject", [](const Sandbox& s) { s.write("Maps/Plans.json", "[1, 2]"); },
     "Plans.json: expected an object of plans by level template index, got array [1,2]", true, "Plans.json"},
};

// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would dump the
// bytes of the struct.
void PrintTo(const ContentFault& c, std::ostream* os) { *os << c.name; }

class ContentFaults : public testing::TestWithParam<ContentFault> {};

TEST_P(ContentFaults, GiveOneLineNamingTheFileAndPlayOn) {
  const ContentFault& c = GetParam();
  Sandbox sandbox;
  c.make(sandbox);
  std::vector<std::string> args = {"--headless", "--assets", sandbox.assets(), "--data-dir", sandbox.data(),
                                   "--level", "5", "--frames", "120"};
  // Set for the two cases that break Plans.json.
  if (c.autoplay) args.push_back("--autoplay");
  const ProcessResult r = snipdrop(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(occurrences(r.err, c.line), 1u) << r.err;
  // The expected line itself contains the file name once. With both counts at 1, no second line
  // can mention the file, for example by reporting the same fault again further on.
  EXPECT_EQ(occurrences(r.err, c.file), 1u) << "one line names the file\n" << r.err;
  // AddressSanitizer and its siblings put their names in their reports, so a build with them fails
  // here on a memory error even if the exit code is 0.
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
}

// Case names become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Levels, ContentFaults, testing::ValuesIn(kContentFaults),
                         [](const testing::TestParamInfo<ContentFault>& p) { return std::string(p.param.name); });

// The same fault as MapWithoutItsRope. The game must play on and exit 0, while the checker must
// exit 1 and print both the template's line and its closing summary.
TEST(LevelCheck, FailsOnATemplateTheGameWouldLeaveOut) {
  Sandbox sandbox;
  json map = sandbox.read("Maps/Map4.json");
  replacePin(map, inlinePin(json::array(), false));
  sandbox.writeJson("Maps/Map4.json", map);
  const ProcessResult r = runProcess(LEVELCHECK_BINARY, {"--verify", "--assets", sandbox.assets()});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("level template Maps/Map4.json has no Rope under its pin"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("levelcheck: some level templates cannot be played"), std::string::npos) << r.err;
}

// /dev/zero never reaches an end, so reading until end of file would not return. The limit in the
// message is 8 * 1024 * 1024 bytes.
TEST(HugeInputs, AnEndlessInputScriptIsRefusedWithAMessage) {
  Sandbox sandbox;
  const ProcessResult r = snipdrop({"--headless", "--data-dir", sandbox.data(), "--input-script", "/dev/zero"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("input script '/dev/zero': is longer than the limit of 8388608 bytes"), std::string::npos)
      << r.err;
}

// The text libraries (SDL_ttf with FreeType, HarfBuzz, GLib) are opened by the first text drawn
// or on a helper while the window opens: neither the program's loading nor a headless run, which
// draws no text, maps them.
TEST(LoadedLibraries, NoTextLibraryIsLoadedWithTheProgramOrInAHeadlessRun) {
  Sandbox sandbox;
  ::setenv("LD_DEBUG", "files", 1);
  // The child inherits LD_DEBUG, and the loader then writes each library it opens to stderr, which
  // `runProcess` collects. The refused option shows what loading alone brings in; the second run
  // adds a few headless frames.
  const ProcessResult refused = snipdrop({"--bogus"});
  const ProcessResult headless = snipdrop({"--headless", "--frames", "3", "--data-dir", sandbox.data()});
  ::unsetenv("LD_DEBUG");
  for (const ProcessResult* r : {&refused, &headless}) {
    // Proves that the trace is there. Without it the searches below would find nothing and pass
    // for the wrong reason.
    ASSERT_NE(r->err.find("file=libSDL2-2.0.so.0"), std::string::npos) << "no loader trace: " << r->err;
    for (const char* library : {"file=libSDL2_ttf", "file=libfreetype", "file=libharfbuzz"}) {
      EXPECT_EQ(r->err.find(library), std::string::npos) << library;
    }
  }
  EXPECT_EQ(headless.exitCode, 0);
}

TEST(ClosedOutput, PrintingToAReaderThatWentAwayEndsQuietly) {
  Sandbox sandbox;
  // A short run first, so that the data folder has been used before its stores are printed.
  ASSERT_EQ(snipdrop({"--headless", "--data-dir", sandbox.data(), "--level", "3", "--frames", "1"}).exitCode, 0);
  ProcessOptions closed;
  closed.stdoutClosedPipe = true;
  const ProcessResult r = snipdrop({"--data-dir", sandbox.data(), "--print-prefs"}, closed);
  // Writing to a pipe without a reader raises SIGPIPE, which ends a process by default; when the
  // signal is ignored, the write fails with EPIPE instead. The checks cover both: no death by
  // signal, and no error exit or complaint about the failed write.
  EXPECT_EQ(r.signal, 0) << "killed by SIGPIPE";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("cannot print"), std::string::npos) << r.err;
}

TEST(ClosedOutput, AutoplayPlaysOnWithNobodyReadingItsStatusLines) {
  Sandbox sandbox;
  ProcessOptions closed;
  closed.stdoutClosedPipe = true;
  const ProcessResult r = snipdrop({"--headless", "--autoplay", "--assets", sandbox.assets(), "--data-dir",
                                    sandbox.data(), "--frames", "3000"},
                                   closed);
  EXPECT_EQ(r.signal, 0) << "killed by SIGPIPE";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // It played on: the level won in those frames is stored.
  const ProcessResult prefs = snipdrop({"--data-dir", sandbox.data(), "--print-prefs"});
  // The key must be present and its value must no longer be 1. The first check is needed because
  // the second would also pass on empty output.
  EXPECT_NE(prefs.out.find(R"("key":"LEVEL1")"), std::string::npos) << prefs.out;
  EXPECT_EQ(prefs.out.find(R"("key":"LEVEL1","type":"int","value":1})"), std::string::npos) << prefs.out;
}

// With a window, the stores open on a helper while the window opens: what the command line put
// in them, and what the run wrote, are there afterwards.
TEST(WindowedRun, KeepsTheStoresOpenedBesideTheWindow) {
  Sandbox sandbox;
  // Drivers chosen by the caller are kept. The offscreen driver lets a window open on a machine
  // without a display.
  if (!std::getenv("SDL_VIDEODRIVER")) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const ProcessResult r = snipdrop({"--assets", sandbox.assets(), "--data-dir", sandbox.data(), "--level", "4",
                                    "--frames", "3", "--request-timeout", "200"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Comes after the exit code check: a run that gets no window must still end with 0, but it says
  // nothing about stores opened beside one.
  if (r.err.find("no window could be opened") != std::string::npos) GTEST_SKIP() << "no window here: " << r.err;
  EXPECT_TRUE(fs::exists(sandbox.data() + "/outbox.db"));
  const ProcessResult prefs = snipdrop({"--data-dir", sandbox.data(), "--print-prefs"});
  // Read by a second process, so the 4 from `--level 4` must have reached the disk.
  EXPECT_NE(prefs.out.find(R"({"key":"LEVEL1","type":"int","value":4})"), std::string::npos) << prefs.out;
  // The hub's first start was stored too: the scene read and wrote the store it was given.
  EXPECT_NE(prefs.out.find(R"("key":"PG_)"), std::string::npos) << prefs.out;
}

class QuitSignal : public testing::TestWithParam<int> {};

TEST_P(QuitSignal, DuringPlaySavesAndExitsZero) {
  Sandbox sandbox;
  ProcessOptions options;
  // `watch` gets all of stderr so far on each call, so the line it looks for is found again every
  // time. The flag keeps it to one signal.
  bool sent = false;
  // Once the game is in its frame loop (the scene's first line is out), the signal arrives.
  options.watch = [&](const std::string& err, pid_t pid) {
    if (!sent && err.find("PGManager : Initialize") != std::string::npos) {
      sent = true;
      ::kill(pid, GetParam());
    }
  };
  // The run length is far more than the test needs, so the signal should be what ends it. If the
  // game ignored it and was still running after the 120-second limit, `runProcess` would kill it,
  // giving signal 9 and exit code -1.
  const ProcessResult r = snipdrop(
      {"--headless", "--assets", sandbox.assets(), "--data-dir", sandbox.data(), "--level", "6", "--seconds", "100000"},
      options);
  // If the line never appeared, no signal was sent and the checks below would prove nothing.
  ASSERT_TRUE(sent) << r.err;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Saved and closed: the log was copied into the database file and removed.
  EXPECT_FALSE(fs::exists(sandbox.data() + "/prefs.db-wal"));
  const ProcessResult prefs = snipdrop({"--data-dir", sandbox.data(), "--print-prefs"});
  EXPECT_NE(prefs.out.find(R"({"key":"LEVEL1","type":"int","value":6})"), std::string::npos) << prefs.out;
}

// By default each of these signals ends a process, which would show as a nonzero `signal`.
// `sigabbrev_np` gives the name without its prefix, so the SIGTERM case ends in "TERM".
INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, testing::Values(SIGHUP, SIGQUIT, SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
}  // namespace snipdrop::test
