#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace snipdrop::test {

/// The executable under test, started as a user would from a shell.
struct ProcessResult {
  int exitCode = -1;  ///< -1 when it did not exit normally
  int signal = 0;     ///< the signal that ended it, 0 when none
  std::string out;
  std::string err;
};

struct ProcessOptions {
  /// Close the read end of stdout before the program writes: `program | head -0`.
  bool stdoutClosedPipe = false;
  /// Called with the stderr read so far, and may send the process a signal (the pid is given).
  std::function<void(const std::string& err, pid_t pid)> watch;
  /// The program is killed after this long (a safety net; nothing in a passing test gets near it).
  std::chrono::seconds limit{120};
};

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const ProcessOptions& options = {}) {
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (options.stdoutClosedPipe) {
    ::close(out[0]);
    out[0] = -1;
  }
  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  bool killed = false;
  for (int open = out[0] >= 0 ? 2 : 1; open > 0;) {
    pollfd fds[2];
    int n = 0;
    if (err[0] >= 0) fds[n++] = {err[0], POLLIN, 0};
    if (out[0] >= 0) fds[n++] = {out[0], POLLIN, 0};
    if (::poll(fds, static_cast<nfds_t>(n), 200) < 0) break;
    for (int i = 0; i < n; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      const bool isErr = fds[i].fd == err[0];
      if (got <= 0) {
        ::close(fds[i].fd);
        (isErr ? err[0] : out[0]) = -1;
        --open;
        continue;
      }
      (isErr ? result.err : result.out).append(buffer, static_cast<size_t>(got));
      if (isErr && options.watch) options.watch(result.err, pid);
    }
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

/// How many times `fragment` occurs in `text`.
inline size_t occurrences(const std::string& text, const std::string& fragment) {
  size_t n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size())) ++n;
  return n;
}

}  // namespace snipdrop::test
