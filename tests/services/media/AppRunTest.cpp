// The game as a player starts it: the real executable, headless, on a fresh data folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace snipdrop::test {
namespace {

namespace fs = std::filesystem;

class AppRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs a writable buffer, and dir is taken only
    // after the call.
    std::string pattern = (fs::temp_directory_path() / "snipdrop-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // With an error_code, remove_all reports a filesystem error there instead of throwing, so a
    // failed removal does not fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  /// Runs the game with `args` under the environment assignments `env`; its output and exit code.
  std::string run(const std::string& args, const std::string& env = "", int* code = nullptr) {
    // LANGUAGE, LC_ALL and LC_MESSAGES would outrank LANG, so they are unset and a LANG given in
    // `env` decides the language. The paths are quoted for the shell, `args` is passed as it
    // stands, and stderr joins stdout in the returned text.
    const std::string command = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES " + env + " '" + SNIPDROP_EXECUTABLE +
                                "' --data-dir '" + (dir / "data").string() + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // pclose waits for the command and returns a wait status, not an exit code, so it is decoded
    // below. A failed popen or a status that is no normal exit gives -1.
    const int status = pipe ? pclose(pipe) : -1;
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  // Starts another process on the same data folder, so it sees only what the earlier run saved
  // there.
  std::string prefs() { return run("--print-prefs"); }

  fs::path writeScript(const std::string& json) {
    const fs::path file = dir / "script.json";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before a run opens it.
    std::ofstream(file) << json;
    return file;
  }

  // Gives a press and a release 0.05 later as two JSON objects without brackets, so callers join
  // taps with commas and wrap them in an array. tap(1.0, 624, 914) presses at 1 and releases at
  // 1.05 on the same point.
  static std::string tap(double t, int x, int y) {
    std::ostringstream s;
    s << R"({"t": )" << t << R"(, "type": "down", "x": )" << x << R"(, "y": )" << y << "}, "
      << R"({"t": )" << t + 0.05 << R"(, "type": "up", "x": )" << x << R"(, "y": )" << y << "}";
    return s.str();
  }

  fs::path dir;
};

// Positions on the 1248 x 2688 reference screen: the home screen's gear, then the panel's toggles.
constexpr int kGear[2] = {1118, 2368};
constexpr int kSound[2] = {624, 914};
constexpr int kMusic[2] = {624, 1114};
constexpr int kVibration[2] = {624, 1314};

// The gear tap comes first because the toggles are on the panel it opens. Sound and music get one
// tap and end at 0; vibration gets two and ends at 1. The run must last past the final release at
// 1.95, or the second vibration tap is lost.
TEST_F(AppRunTest, ScriptedTapsOnTheSettingsPanelSwitchTheStoredToggles) {
  const fs::path script = writeScript("[" + tap(0.5, kGear[0], kGear[1]) + ", " + tap(1.0, kSound[0], kSound[1]) +
                                      ", " + tap(1.3, kMusic[0], kMusic[1]) + ", " +
                                      tap(1.6, kVibration[0], kVibration[1]) + ", " +
                                      tap(1.9, kVibration[0], kVibration[1]) + "]");
  int code = -1;
  run("--headless --frames 150 --input-script '" + script.string() + "'", "", &code);
  ASSERT_EQ(code, 0);
  const std::string stored = prefs();
  EXPECT_NE(stored.find(R"({"key":"SOUNDEFFECT1","type":"int","value":0})"), std::string::npos) << stored;
  EXPECT_NE(stored.find(R"({"key":"SOUNDMUSIC1","type":"int","value":0})"), std::string::npos) << stored;
  EXPECT_NE(stored.find(R"({"key":"VIBRATION1","type":"int","value":1})"), std::string::npos)
      << "switched off and on again\n" << stored;
}

TEST_F(AppRunTest, TheFirstLaunchStoresTheDeviceLanguageAndLaterLaunchesKeepIt) {
  int code = -1;
  run("--headless --frames 3", "LANG=fr_FR.UTF-8", &code);
  ASSERT_EQ(code, 0);
  EXPECT_NE(prefs().find(R"({"key":"LANGUAGE1","type":"string","value":"FR"})"), std::string::npos);
  // Same data folder, other device language: the stored FR must win over de_DE.
  run("--headless --frames 3", "LANG=de_DE.UTF-8", &code);
  ASSERT_EQ(code, 0);
  EXPECT_NE(prefs().find(R"({"key":"LANGUAGE1","type":"string","value":"FR"})"), std::string::npos) << prefs();
}

TEST_F(AppRunTest, AHeadlessRunIsSilentAndLogsNoError) {
  // No audio device and no controller: levels played with their cuts, snaps, wins and losses.
  const fs::path logFile = dir / "run.log";
  int code = -1;
  const std::string out = run("--headless --autoplay --frames 2400 --log-file '" + logFile.string() + "'", "", &code);
  ASSERT_EQ(code, 0) << out;
  std::ifstream in(logFile);
  std::string line, errors;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    if (line.find("[error]") != std::string::npos) errors += line + "\n";
  }
  // An absent or empty log would hold no errors either, so the line count keeps the next check
  // from passing on nothing.
  EXPECT_GT(lines, 0);
  EXPECT_EQ(errors, "");
  EXPECT_NE(out.find("autoplay: level 1"), std::string::npos) << "levels were played\n" << out;
}

}  // namespace
}  // namespace snipdrop::test
