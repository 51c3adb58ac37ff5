/*
 * Prepares the standard descriptors and SIGPIPE handling, and turns a failed stdout write into a
 * status the caller can act on. With SIGPIPE ignored, a vanished reader shows up in writeStdout as
 * EPIPE.
 */
#include "engine/platform/StandardStreams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

void ensureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, which is this one since the ones below are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

void ignoreBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

OutputStatus writeStdout(std::string_view text, std::string* error) {
  // Cleared so that a failure which sets no errno reports "write error" rather than a stale cause.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = std::fflush(stdout) == 0;
  if (written && flushed) return OutputStatus::Written;
  const int cause = errno;
  // The stream's error flag would otherwise stay set after this failure.
  std::clearerr(stdout);
  if (cause == EPIPE || cause == EBADF) return OutputStatus::Closed;
  if (error) *error = cause ? std::strerror(cause) : "write error";
  return OutputStatus::Failed;
}

}  // namespace engine
