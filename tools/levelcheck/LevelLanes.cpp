/*
 * Passes results from child to parent through a temporary folder: for level 7 a child leaves 7.out
 * with its printed text and 7.json with its result. The caller runs inParent() before a level,
 * finish() after it and collect() once the loop is done, while this object still lives, because
 * its destructor removes the folder. child_ tells the two sides of a fork apart.
 */
#include "LevelLanes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace levelcheck {

LevelLanes::LevelLanes(int lanes) : lanes_(std::max(1, lanes)) {
  if (lanes_ == 1) return;
  // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/levelcheck-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("levelcheck: no folder for the level lanes; searching one level at a time");
    lanes_ = 1;
    return;
  }
  dir_ = pattern;
}

LevelLanes::~LevelLanes() {
  // A child holds a copy of dir_ too; removing the folder there would take its siblings' results
  // away.
  if (!child_ && !dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string LevelLanes::file(int level, const char* kind) const {
  return dir_ + "/" + std::to_string(level) + "." + kind;
}

void LevelLanes::waitForOne() {
  int status = 0;
  pid_t pid;
  while ((pid = wait(&status)) < 0 && errno == EINTR) {
  }
  std::erase(running_, pid);
}

bool LevelLanes::inParent(int level) {
  if (lanes_ == 1) return false;
  while (static_cast<int>(running_.size()) >= lanes_) waitForOne();
  // Text still buffered at the fork would be copied into the child and come out twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("levelcheck: fork");
    return false;  // searched here after all; collect() finds no file for it and skips it
  }
  if (pid == 0) {
    child_ = true;
    // What the level prints goes to its file; the parent prints it in level order.
    const int fd = open(file(level, "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      close(fd);
    }
    return false;
  }
  running_.push_back(pid);
  levels_.push_back(level);
  return true;
}

void LevelLanes::finish(int level, const nlohmann::json& report, const nlohmann::json& plans, bool solvable) {
  if (!child_) return;
  nlohmann::json result = {{"solvable", solvable}};
  if (report.is_array() && !report.empty()) result["entry"] = report.back();
  const std::string key = std::to_string(level);
  if (plans.contains(key)) result["plan"] = plans[key];
  {
    std::ofstream out(file(level, "json.part"));
    out << result.dump();
  }
  // The rename puts the file in place whole, so a child that dies while writing leaves no
  // half-written .json for collect() to read.
  std::rename(file(level, "json.part").c_str(), file(level, "json").c_str());
  // _exit() does not flush stdio buffers, so the tail of the level's output would be lost without
  // this.
  std::fflush(stdout);
  _exit(0);
}

void LevelLanes::collect(nlohmann::json& report, nlohmann::json& plans, bool& allSolvable) {
  if (lanes_ == 1 || child_) return;
  while (!running_.empty()) waitForOne();
  std::vector<int> order = levels_;
  std::sort(order.begin(), order.end());
  for (int level : order) {
    std::ifstream printed(file(level, "out"));
    std::stringstream text;
    text << printed.rdbuf();
    std::fputs(text.str().c_str(), stdout);
    std::ifstream in(file(level, "json"));
    // With exceptions off, a missing or broken file gives a discarded value, which the next check
    // reports as a dead worker.
    nlohmann::json result = nlohmann::json::parse(in, nullptr, false);
    if (!in || result.is_discarded() || !result.is_object()) {
      std::printf("Map%-3d the search of this level did not finish (its worker died)\n", level);
      allSolvable = false;
      continue;
    }
    if (result.contains("entry")) report.push_back(result["entry"]);
    if (result.contains("plan")) plans[std::to_string(level)] = result["plan"];
    if (!result.value("solvable", false)) allSolvable = false;
  }
  std::fflush(stdout);
}

}  // namespace levelcheck
