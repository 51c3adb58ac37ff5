#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace engine::test {

/// The user and group a root test process becomes to meet permissions as a normal user does.
constexpr uid_t kUnprivileged = 65534;

inline bool runningAsRoot() { return ::geteuid() == 0; }

/// Runs `session` as a normal user: when this process is root (which reads and writes past any
/// file mode), in a child process that has dropped to kUnprivileged first; otherwise right here.
/// `session` returns "" when its checks held, else what failed; so does this, plus a line when
/// the child could not drop its privileges or died.
inline std::string runUnprivileged(const std::function<std::string()>& session) {
  if (!runningAsRoot()) return session();
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(fds[0]);
    std::string result;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0) {
      result = "cannot drop privileges";
    } else {
      result = session();
    }
    for (size_t done = 0; done < result.size();) {
      const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\nthe unprivileged session died (status " + std::to_string(status) + ")";
  return out;
}

}  // namespace engine::test
