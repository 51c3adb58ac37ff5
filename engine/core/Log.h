#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Process-wide log. Lines go to stderr and, when set, to a log file; tests install a sink to
/// capture them. Never throws.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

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
