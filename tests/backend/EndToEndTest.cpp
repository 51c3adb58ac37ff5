// The game executable against the backend executable, both real processes on loopback.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/SessionSchema.h"
#include "tests/engine/prefs/TempFolder.h"

extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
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
  ~EndToEnd() override { stopBackend(); }

  void startBackend(int wantPort = 0) {
    std::filesystem::remove(portFile);
    backendPid = spawn({SNIPDROP_BACKEND, "--data", backendDir, "--port", std::to_string(wantPort), "--port-file", portFile},
                       folder.file("backend.log"));
    ASSERT_GT(backendPid, 0);
    for (int i = 0; i < 500 && !std::filesystem::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    port = std::stoi(readAll(portFile));
    ASSERT_GT(port, 0);
  }
  void stopBackend() {
    if (backendPid <= 0) return;
    kill(backendPid, SIGTERM);
    EXPECT_EQ(waitExit(backendPid), 0) << readAll(folder.file("backend.log"));
    backendPid = -1;
  }
  std::vector<std::string> game(const std::vector<std::string>& extra) {
    std::vector<std::string> a = {SNIPDROP_GAME, "--headless", "--data-dir", gameDir, "--request-timeout", "1500",
                                  "--backend", "http://127.0.0.1:" + std::to_string(port) + "/v"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  nlohmann::json sessions() {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/sessions.json");
    return r ? nlohmann::json::parse(r->body) : nlohmann::json();
  }

  engine::test::TempFolder folder;
  std::string backendDir = folder.file("backend");
  std::string gameDir = folder.file("game");
  std::string portFile = folder.file("port");
  pid_t backendPid = -1;
  int port = 0;
};

TEST_F(EndToEnd, OneSessionPerRunWithTheGoldenShapeListedOnThePage) {
  startBackend();
  const pid_t g = spawn(game({"--autoplay", "--frames", "1500"}), folder.file("game.log"));
  ASSERT_EQ(waitExit(g), 0) << readAll(folder.file("game.log"));
  const nlohmann::json s = sessions();
  ASSERT_EQ(s["count"], 1) << readAll(folder.file("game.log"));
  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(s["sessions"][0]["body"].get<std::string>());
  EXPECT_EQ(backend::validateSessionRecord(nlohmann::json::parse(body.dump())), "");
  EXPECT_EQ(body.begin().key(), "device_key");
  EXPECT_EQ(body["session"].begin().key(), "key");
  EXPECT_GE(body["session"]["games"].size(), 1u);
  EXPECT_EQ(body["session"]["games"][0]["status"], "WIN") << "the first level is autoplayed to a win";
  EXPECT_GT(body["session"]["playtime"].get<int>(), 20000);

  httplib::Client c("127.0.0.1", port);
  const std::string page = c.Get("/")->body;
  EXPECT_NE(page.find(s["sessions"][0]["levels"].get<std::string>()), std::string::npos);
  EXPECT_NE(readAll(gameDir + "/events.jsonl").find("tenjin.connect"), std::string::npos);
}

TEST_F(EndToEnd, ASessionPlayedWhileTheBackendIsDownArrivesOnceAtTheNextLaunch) {
  startBackend();
  const int fixedPort = port;
  stopBackend();
  // Down: the quit leaves the session in the outbox.
  ASSERT_EQ(waitExit(spawn(game({"--autoplay", "--frames", "600"}), folder.file("game.log"))), 0);
  EXPECT_NE(readAll(folder.file("game.log")).find("[Outbox] post to http://127.0.0.1:" + std::to_string(fixedPort) + "/v6/analytics/session failed"), std::string::npos)
      << readAll(folder.file("game.log"));
  startBackend(fixedPort);
  // Up again: the next launch (ended by SIGTERM, like a service manager's stop) sends both.
  const pid_t g = spawn(game({"--frames", "100000000"}), folder.file("game.log"));
  for (int i = 0; i < 500 && sessions()["count"] != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sessions()["count"], 1) << "the earlier session, sent at launch";
  kill(g, SIGTERM);
  ASSERT_EQ(waitExit(g), 0) << readAll(folder.file("game.log"));
  EXPECT_EQ(sessions()["count"], 2) << "and the one ended by the signal";
}

}  // namespace
