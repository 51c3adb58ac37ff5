// A value that has been set must survive a SIGKILL of the process that set it. These tests run a
// real child process (PrefsKillHelper) and kill it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "TempFolder.h"

namespace engine {
namespace {

/// A running helper: its stdout is readable here; its stdin stays open so it blocks until killed.
class Child {
 public:
  Child(const std::string& folder, const char* mode) {
    int out[2];
    int in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(in[0], STDIN_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::close(in[0]);
      ::close(in[1]);
      ::execl(PREFS_KILL_HELPER, PREFS_KILL_HELPER, folder.c_str(), mode, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    fromChild_ = out[0];
    toChild_ = in[1];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) killAndWait();
    if (fromChild_ >= 0) ::close(fromChild_);
    if (toChild_ >= 0) ::close(toChild_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// Reads exactly `size` bytes the child wrote; false at end of file (the child exited).
  bool read(void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = ::read(fromChild_, bytes, size);
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  /// SIGKILLs the child and reaps it; returns its wait status.
  int killAndWait() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int fromChild_ = -1;
  int toChild_ = -1;
};

bool killedBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

off_t sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(PrefsDurability, EverySetSurvivesAKillRightAfterItReturns) {
  test::TempFolder folder;
  LogCapture log;
  {
    SqlitePrefsStore store(folder.path());
    store.setInt("gone", 1);
    store.setInt("kind", 1);
  }
  Child child(folder.path(), "batch");
  char ready = 0;
  ASSERT_TRUE(child.read(&ready, 1)) << "helper exited early";
  ASSERT_EQ(ready, 'R');
  ASSERT_TRUE(killedBySigkill(child.killAndWait()));
  // The child never closed the store: what it wrote is only in the log, not yet checkpointed.
  EXPECT_GT(sizeOf(folder.file("prefs.db-wal")), 0);

  SqlitePrefsStore store(folder.path());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(store.getInt(std::string("k").append(std::to_string(i)), -1), i * 7) << i;
  EXPECT_EQ(store.getFloat("volume"), 0.625f);
  EXPECT_EQ(store.getString("PSEUDO1"), "written before the kill");
  EXPECT_EQ(store.getInt("kind", -1), -1);
  EXPECT_EQ(store.getString("kind"), "now a string");
  EXPECT_FALSE(store.hasKey("gone"));
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST(PrefsDurability, AKillInTheMiddleOfAStreamOfSetsLosesNothingReported) {
  test::TempFolder folder;
  LogCapture log;
  Child child(folder.path(), "counter");
  int reported = 0;
  // The child goes on writing while we read, so the kill lands at an arbitrary point of a set.
  for (int n = 0; n < 300; ++n) ASSERT_TRUE(child.read(&reported, sizeof reported)) << "helper exited early";
  ASSERT_TRUE(killedBySigkill(child.killAndWait()));

  SqlitePrefsStore store(folder.path());
  ASSERT_TRUE(store.persistent());
  EXPECT_GE(store.getInt("counter"), reported);
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
