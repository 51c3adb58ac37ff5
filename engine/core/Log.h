#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Process-wide log. Lines go to stderr and, when set, to a log file; tests install a sink to
/// capture them. Never throws.
///
/// A line identical to one written less than a second ago (same level, same text) is held back
/// from stderr and the file and counted; the next time it is written after its second is up it
/// carries the count ("... (repeated 531 times in 1.0 s)"), and a count still held back when
/// another line is written or the log is flushed goes out as its own line. A fault that repeats
/// every step thus costs one line per second, not one per step. The sink gets every line.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  /// Seconds on a monotonic clock.
  using Clock = std::function<double()>;

  /// Shortest gap between two writes of the same line to stderr and the file.
  static constexpr double kRepeatInterval = 1.0;

  static void info(std::string_view message);
  static void warning(std::string_view message);
  static void error(std::string_view message);
  static void write(LogLevel level, std::string_view message);

  /// Replaces the capture sink (empty function: none). Returns the previous one.
  static Sink setSink(Sink sink);
  /// Also append every line to this file (empty path: stop). Returns false if it cannot be opened.
  static bool setFile(const std::string& path);
  /// Lines below this level are not written to stderr (the sink and the file get every line).
  static void setConsoleLevel(LogLevel level);
  /// Replaces the clock of the repeat limit (empty: the steady clock). Returns the previous one.
  static Clock setClock(Clock clock);
  /// Writes out the counts of repeats still held back (the app calls it before it exits).
  static void flush();
};

/// While alive, warnings and errors get " (in <where>)" appended, so that a line written deep in a
/// creation step still names the file it came from: copies of a template name it this way.
/// Scopes nest; the innermost one is named. Scopes belong to the thread that opens them: lines of
/// other threads meanwhile do not name them.
class LogContext {
 public:
  explicit LogContext(std::string where);
  ~LogContext();
  LogContext(const LogContext&) = delete;
  LogContext& operator=(const LogContext&) = delete;
};

/// Captures log lines for the lifetime of the object (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& lines() const { return lines_; }
  size_t count(LogLevel level) const;
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  Log::Sink previous_;
};

}  // namespace engine
