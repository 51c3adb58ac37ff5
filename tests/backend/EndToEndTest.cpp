// The game executable against the backend executable, both real processes on loopback.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/SessionSchema.h"
#include "tests/engine/prefs/TempFolder.h"

// Runs the game and the backend as separate child processes and checks what play sessions leave
// behind on both sides. The fixture starts the backend, learns its port from a file and puts that
// port into the game's command line, so startBackend has to come before game and sessions. Child
// output goes to logs in the test's temporary folder. Results are read back over HTTP, from those
// logs, from the game's event log and from its printed preferences. One test follows a long
// session through all these places; the other stops and restarts the backend around two launches
// sharing one data folder.
extern char** environ;

namespace {

// Starts args[0] as a path, without a PATH search, and returns its pid, or -1 if it could not be
// started. The child has to be reaped with waitExit.
pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the call. The cast is needed because posix_spawn
  // takes non-const char pointers.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Stdout and stderr open the log separately, each with its own file offset. O_APPEND keeps them
  // from writing over each other, and it also keeps the output of an earlier process that used the
  // same log.
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  // posix_spawn returns an error number instead of setting errno, so any nonzero result means
  // failure.
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives 128 plus the signal number, as in a shell: an unhandled
  // SIGTERM (15) gives 143, which cannot pass for a clean exit of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EndToEnd : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the backend has ended before the folder
  // holding its data and log goes away. It also runs when an ASSERT has cut the test short.
  ~EndToEnd() override { stopBackend(); }

  void startBackend(int wantPort = 0) {
    // The port file doubles as the sign that the backend is up. One left by an earlier start would
    // end the wait below at once and give an old port.
    std::filesystem::remove(portFile);
    backendPid = spawn({SNIPDROP_BACKEND, "--data", backendDir, "--port", std::to_string(wantPort), "--port-file", portFile},
                       folder.file("backend.log"));
    ASSERT_GT(backendPid, 0);
    // Waits up to 5 seconds, 500 rounds of 10 ms, for the port file to appear.
    for (int i = 0; i < 500 && !std::filesystem::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    port = std::stoi(readAll(portFile));
    ASSERT_GT(port, 0);
  }
  void stopBackend() {
    // Makes a second call harmless: a test may stop the backend itself, and the destructor calls
    // this again.
    if (backendPid <= 0) return;
    kill(backendPid, SIGTERM);
    // Exit code 0 after SIGTERM means the backend caught the signal and shut down by itself;
    // otherwise waitExit would give 143. The port field keeps its value, so game() can still aim
    // at a stopped backend.
    EXPECT_EQ(waitExit(backendPid), 0) << readAll(folder.file("backend.log"));
    backendPid = -1;
  }
  std::vector<std::string> game(const std::vector<std::string>& extra) {
    // The port is read when the command is built, so a restart on another port needs a new call.
    // The backend address ends in "/v"; the game completes it, for example to
    // "/v6/analytics/session".
    std::vector<std::string> a = {SNIPDROP_GAME, "--headless", "--data-dir", gameDir, "--request-timeout", "1500",
                                  "--backend", "http://127.0.0.1:" + std::to_string(port) + "/v"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  nlohmann::json sessions() {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/sessions.json");
    // A failed request gives a null value instead of an error, which lets a caller poll while the
    // backend is still starting or busy.
    return r ? nlohmann::json::parse(r->body) : nlohmann::json();
  }

  // Has to stay ahead of the path members, since members are initialised in declaration order and
  // the paths below call folder.file.
  engine::test::TempFolder folder;
  std::string backendDir = folder.file("backend");
  std::string gameDir = folder.file("game");
  std::string portFile = folder.file("port");
  pid_t backendPid = -1;
  int port = 0;
};

// Taps on the reference screen (1248 x 2688): the home screen's gear, the panel's sound and
// vibration toggles, the panel's close button.
std::string settingsTaps() {
  std::string out;
  const int taps[][2] = {{1118, 2368}, {624, 914}, {624, 1314}, {1029, 719}};
  // Each tap is a press and a release 0.05 s later, and the next press follows 0.25 s after that:
  // presses at 0.3, 0.6, 0.9 and 1.2, releases at 0.35, 0.65, 0.95 and 1.25.
  double t = 0.3;
  for (const auto& at : taps) {
    for (const char* type : {"down", "up"}) {
      out += std::string(out.empty() ? "" : ", ") + R"({"t": )" + std::to_string(t) + R"(, "type": ")" + type +
             R"(", "x": )" + std::to_string(at[0]) + R"(, "y": )" + std::to_string(at[1]) + "}";
      t += 0.05;
    }
    t += 0.2;
  }
  return "[" + out + "]";
}

std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Skips lines that do not start with a brace, so plain log lines may be mixed in with the
    // JSON. A line that starts with one but is malformed makes parse throw.
    if (!line.empty() && line[0] == '{') out.push_back(nlohmann::json::parse(line));
  }
  return out;
}

// Five minutes of play from a fresh store, as a player would leave it: the settings switched on
// the way, levels won and lost in a row, interstitials closed, then quit.
TEST_F(EndToEnd, FiveMinutesOfAutoplayReachTheBackendTheEventLogAndTheStore) {
  startBackend();
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(folder.file("taps.json")) << settingsTaps();
  const pid_t g = spawn(game({"--autoplay", "--seconds", "300", "--input-script", folder.file("taps.json")}), folder.file("game.log"));
  ASSERT_EQ(waitExit(g), 0) << readAll(folder.file("game.log"));
  const std::string log = readAll(folder.file("game.log"));
  // Nothing logs an error.
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("[error]", 0) == 0) ADD_FAILURE() << line;
  }

  // The backend holds the one session, in the golden shape, and lists it on its page.
  const nlohmann::json s = sessions();
  ASSERT_EQ(s["count"], 1) << log;
  const nlohmann::json& row = s["sessions"][0];
  // The body is JSON text inside a JSON string, hence the second parse. ordered_json keeps the
  // keys as they were written, where plain json would sort them and make the first-key checks
  // below meaningless.
  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(row["body"].get<std::string>());
  EXPECT_EQ(backend::validateSessionRecord(nlohmann::json::parse(body.dump())), "");
  EXPECT_EQ(body.begin().key(), "device_key");
  const nlohmann::ordered_json& session = body["session"];
  EXPECT_EQ(session.begin().key(), "key");
  EXPECT_EQ(session["app_tracking_status"], "");
  EXPECT_EQ(session["push_notif_status"], "");
  EXPECT_GT(session["playtime"].get<int>(), 200000);
  const nlohmann::ordered_json& games = session["games"];
  ASSERT_GE(games.size(), 8u);
  EXPECT_EQ(games[0]["status"], "WIN") << "the first level is autoplayed to a win";
  int highest = 0;
  for (const auto& game : games) highest = std::max(highest, game["level"].get<int>());
  EXPECT_GT(highest, 8) << "ads do not keep the player from getting on";
  const int interstitials = session["events"].value("interstitial_show", 0);
  EXPECT_GE(interstitials, 2);
  EXPECT_EQ(row["interstitials"], interstitials);
  EXPECT_EQ(row["games"], games.size());
  const size_t paidImpressions = session["ads_banner"].size() + session["ads_interstitial"].size() + session["ads_rewarded"].size();
  httplib::Client c("127.0.0.1", port);
  EXPECT_NE(c.Get("/")->body.find(row["levels"].get<std::string>()), std::string::npos);

  // The event log: the SDKs started in order, each milestone handed to the attribution SDK as it
  // was recorded, the level milestones in their order, every paid impression reported.
  const std::vector<nlohmann::json> events = jsonLines(readAll(gameDir + "/events.jsonl"));
  ASSERT_FALSE(events.empty());
  std::vector<std::string> names;
  for (size_t i = 0; i < events.size(); ++i) {
    names.push_back(events[i]["event"]);
    if (i > 0) {
      EXPECT_GE(events[i]["time"].get<std::string>(), events[i - 1]["time"].get<std::string>()) << i;
    }
  }
  // Gives the index of the first event with this name, or names.size() if there is none. The chain
  // of comparisons below ends with one against end, so it proves that each name in it is present
  // as well as in order.
  const auto first = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  const auto end = static_cast<std::ptrdiff_t>(names.size());
  EXPECT_LT(first("adjust.start"), first("tenjin.connect"));
  EXPECT_LT(first("tenjin.connect"), first("tenjin.subscribeAppLovinImpressions"));
  EXPECT_LT(first("tenjin.subscribeAppLovinImpressions"), first("1_level_played"));
  EXPECT_LT(first("1_level_played"), first("level_finished"));
  EXPECT_LT(first("level_finished"), end);
  EXPECT_LT(first("3_level_reached"), end);
  size_t revenueReports = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (names[i] == "tenjin.adRevenue") {
      ++revenueReports;
      EXPECT_TRUE(events[i]["params"]["sent"].get<bool>());
    }
    // Names with a dot are skipped; any other name must be followed directly by a tenjin.sendEvent
    // that carries it. For "1_level_played" at index i, that call has to stand at i + 1.
    if (names[i].find('.') != std::string::npos) continue;  // an SDK's own call
    ASSERT_LT(i + 1, events.size()) << names[i];
    EXPECT_EQ(names[i + 1], "tenjin.sendEvent") << names[i];
    EXPECT_EQ(events[i + 1]["params"]["name"], names[i]);
  }
  EXPECT_EQ(revenueReports, paidImpressions);

  // The store: the ad counter agrees with the backend, the two switched toggles are off.
  ASSERT_EQ(waitExit(spawn({SNIPDROP_GAME, "--print-prefs", "--data-dir", gameDir}, folder.file("prefs.log"))), 0);
  std::map<std::string, nlohmann::json> prefs;
  for (const nlohmann::json& p : jsonLines(readAll(folder.file("prefs.log")))) prefs[p["key"]] = p["value"];
  // A key that was not printed is inserted as null by the map, and null equals no number, so a
  // missing preference fails here.
  EXPECT_EQ(prefs["INTERSTITIALS_NB1"], interstitials);
  EXPECT_EQ(prefs["SOUNDEFFECT1"], 0);
  EXPECT_EQ(prefs["VIBRATION1"], 0);
  EXPECT_EQ(prefs["PG_PLAYER_LAUNCH_COUNT"], 1);
  EXPECT_EQ(prefs["PG_PLAYER_GAME_COUNT"], games.size());
  EXPECT_GT(prefs["LEVEL1"].get<int>(), 8);
}

TEST_F(EndToEnd, ASessionPlayedWhileTheBackendIsDownArrivesOnceAtTheNextLaunch) {
  startBackend();
  // The first start finds out a usable port. It is kept so that the restarted backend listens
  // where the game was told to post.
  const int fixedPort = port;
  stopBackend();
  // Down: the quit leaves the session in the outbox.
  ASSERT_EQ(waitExit(spawn(game({"--autoplay", "--frames", "600"}), folder.file("game.log"))), 0);
  EXPECT_NE(readAll(folder.file("game.log")).find("[Outbox] post to http://127.0.0.1:" + std::to_string(fixedPort) + "/v6/analytics/session failed"), std::string::npos)
      << readAll(folder.file("game.log"));
  startBackend(fixedPort);
  // Up again: the next launch (ended by SIGTERM, like a service manager's stop) sends both.
  const pid_t g = spawn(game({"--frames", "100000000"}), folder.file("game.log"));
  // While the backend gives no answer, sessions() is null and its count differs from 1, so the
  // loop goes on, for up to 5 seconds.
  for (int i = 0; i < 500 && sessions()["count"] != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sessions()["count"], 1) << "the earlier session, sent at launch";
  kill(g, SIGTERM);
  ASSERT_EQ(waitExit(g), 0) << readAll(folder.file("game.log"));
  // Exactly 2 shows both that the signalled game sent its own session before exiting and that the
  // stored one was not sent again, which would make 3.
  EXPECT_EQ(sessions()["count"], 2) << "and the one ended by the signal";
}

}  // namespace
