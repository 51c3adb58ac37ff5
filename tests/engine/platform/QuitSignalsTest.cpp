/*
 * Checks quit signals and standard stream handling against real processes. The signal test
 * installs the handlers, raises one signal and confirms that uninstalling restores the earlier
 * handler. The stream tests close or redirect descriptor 1, so they run in a forked child, whose
 * exit status is 0 or a number that tells which check failed.
 */
#include "engine/platform/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "engine/platform/StandardStreams.h"

namespace engine {
namespace {

class QuitSignal : public testing::TestWithParam<int> {};

TEST_P(QuitSignal, IsAQuitRequestAndTheOldHandlerComesBack) {
  struct sigaction before {};
  sigaction(GetParam(), nullptr, &before);
  // These signals end the process by default, so raising one without the handler would kill the
  // test run.
  ASSERT_TRUE(QuitSignals::install());
  QuitSignals::clear();
  std::raise(GetParam());
  EXPECT_TRUE(QuitSignals::requested());
  EXPECT_EQ(QuitSignals::lastSignal(), GetParam());
  QuitSignals::clear();
  QuitSignals::uninstall();
  struct sigaction after {};
  sigaction(GetParam(), nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

// Runs `body` in a child process (it changes the process's descriptors and signals) and returns
// its exit status: 0 when its checks held.
int inChild(const std::function<int()>& body) {
  // Empties the stdio buffers first; otherwise the child would hold copies of pending output.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // _exit skips exit handlers and static destructors, which belong to the parent.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives 100 plus its number, for example 113 for SIGPIPE.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

TEST(StandardStreams, AClosedStdoutIsNotTakenByTheNextFileOpened) {
  EXPECT_EQ(inChild([] {
              ::close(1);
              // open takes the lowest free number, so without this the next file could become
              // descriptor 1 and be taken for stdout.
              ensureStandardStreams();
              if (::fcntl(1, F_GETFD) == -1) return 1;
              const int fd = ::open("/dev/null", O_RDONLY);
              return fd > 2 ? 0 : 2;
            }),
            0);
}

TEST(StandardStreams, WritingToAPipeNobodyReadsEndsQuietlyInsteadOfKillingTheProcess) {
  EXPECT_EQ(inChild([] {
              int fds[2];
              if (::pipe(fds) != 0) return 1;
              ::close(fds[0]);
              ::dup2(fds[1], 1);
              // The reader is gone, and SIGPIPE would kill the child before writeStdout could
              // report Closed.
              ignoreBrokenPipes();
              const OutputStatus status = writeStdout("a line\n");
              return status == OutputStatus::Closed ? 0 : 3;
            }),
            0);
}

TEST(StandardStreams, AFullDiskIsAFailureWithItsCause) {
  EXPECT_EQ(inChild([] {
              // Writes to /dev/full fail with ENOSPC, whose message contains "space".
              const int fd = ::open("/dev/full", O_WRONLY);
              if (fd < 0) return 0;  // no /dev/full here: nothing to show
              ::dup2(fd, 1);
              std::string error;
              const OutputStatus status = writeStdout("a line\n", &error);
              return status == OutputStatus::Failed && error.find("space") != std::string::npos ? 0 : 4;
            }),
            0);
}

}  // namespace
}  // namespace engine
