#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Opens /dev/null on any of the descriptors 0, 1 and 2 that the process was started without
/// (`snipdrop >&-`), so that no file opened later takes the number of a standard stream and
/// receives what is printed to it. Call first thing in main().
void ensureStandardStreams();

/// Ignores SIGPIPE: writing to a pipe whose reader has gone fails with EPIPE instead of killing
/// the process, and the writer decides what to do (see writeStdout).
void ignoreBrokenPipes();

/// What became of text written to standard output.
enum class OutputStatus {
  Written,
  Closed,  ///< nobody reads any more (EPIPE, or no standard output at all): stop printing quietly
  Failed,  ///< a real write error (a full disk, ...); `error` says which
};

/// Writes `text` to stdout and flushes it, so the result is known now rather than at exit.
OutputStatus writeStdout(std::string_view text, std::string* error = nullptr);

}  // namespace engine
