#include "engine/core/Log.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// A line recently written to stderr and the file, with the copies of it held back since.
struct Recent {
  LogLevel level;
  std::string text;
  double writtenAt;
  size_t held = 0;
};

// Enough for the handful of distinct faults that can repeat at once; the oldest goes first.
constexpr size_t kMaxRecent = 32;
// Room made for a remembered line, so that most lines (a request with its whole URL among them)
// fit in the text of the one they replace.
constexpr size_t kLineRoom = 512;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct LogState {
  /// Shared, so that a line takes it out from under the lock without copying the function.
  std::shared_ptr<const Log::Sink> sink;
  std::FILE* file = nullptr;
  LogLevel consoleLevel = LogLevel::Info;
  Log::Clock clock;
  std::vector<Recent> recent;
  /// Texts of forgotten entries, kept with their room for the next lines.
  std::vector<std::string> spare;
  /// Where the count lines of repeated lines are put together, with its room kept.
  std::string summary;
  std::mutex mutex;  // lines may come from helper threads; the state is touched under it

  LogState() {
    recent.reserve(kMaxRecent);
    spare.resize(kMaxRecent);
    for (std::string& text : spare) text.reserve(kLineRoom);
    summary.reserve(2 * kLineRoom);
  }
  ~LogState() { flushHeld(); }

  void forget(size_t i) {
    spare.push_back(std::move(recent[i].text));
    recent.erase(recent.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void remember(LogLevel level, std::string_view message, double now) {
    std::string text;
    if (!spare.empty()) {
      text = std::move(spare.back());
      spare.pop_back();
    }
    text.assign(message);
    recent.push_back(Recent{level, std::move(text), now, 0});
  }

  void output(LogLevel level, std::string_view text) {
    if (level >= consoleLevel) {
      std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
    }
    if (file) {
      std::fprintf(file, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
      std::fflush(file);
    }
  }

  void appendCount(size_t n) {
    char digits[24];
    summary.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }

  void outputHeld(Recent& r) {
    if (r.held == 0) return;
    summary.assign(r.text).append(" (repeated ");
    appendCount(r.held);
    summary.append(" more times)");
    output(r.level, summary);
    r.held = 0;
  }

  // Writes the counts of lines whose second is up, and forgets them.
  void flushExpired(double now) {
    for (size_t i = 0; i < recent.size();) {
      if (now - recent[i].writtenAt >= Log::kRepeatInterval) {
        outputHeld(recent[i]);
        forget(i);
      } else {
        ++i;
      }
    }
  }

  void flushHeld() {
    for (Recent& r : recent) outputHeld(r);
    while (!recent.empty()) forget(recent.size() - 1);
  }

  void write(LogLevel level, std::string_view message) {
    const double now = clock ? clock() : steadySeconds();
    size_t held = 0;
    double since = 0.0;
    for (size_t i = 0; i < recent.size(); ++i) {
      Recent& r = recent[i];
      if (r.level != level || r.text != message) continue;
      if (now - r.writtenAt < Log::kRepeatInterval) {
        ++r.held;
        return;
      }
      held = r.held;
      since = now - r.writtenAt;
      forget(i);  // a fresh entry follows
      break;
    }
    flushExpired(now);
    if (held == 0) {
      output(level, message);
    } else {
      char span[32];
      std::snprintf(span, sizeof span, "%.1f", since);
      summary.assign(message).append(" (repeated ");
      appendCount(held);
      summary.append(" times in ").append(span).append(" s)");
      output(level, summary);
    }
    if (recent.size() >= kMaxRecent) {
      size_t oldest = 0;
      for (size_t i = 1; i < recent.size(); ++i) {
        if (recent[i].writtenAt < recent[oldest].writtenAt) oldest = i;
      }
      outputHeld(recent[oldest]);
      forget(oldest);
    }
    remember(level, message, now);
  }

  static const char* levelName(LogLevel level) {
    switch (level) {
      case LogLevel::Info: return "info";
      case LogLevel::Warning: return "warning";
      case LogLevel::Error: return "error";
    }
    return "?";
  }
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

void Log::info(std::string_view message) { write(LogLevel::Info, message); }
void Log::warning(std::string_view message) { write(LogLevel::Warning, message); }
void Log::error(std::string_view message) { write(LogLevel::Error, message); }

// Each thread's own scopes, innermost last: a helper's line never names what the main thread is
// doing at the time, and scopes opened on two threads do not end each other's.
namespace {
thread_local std::vector<std::string> tContexts;
}  // namespace

void Log::write(LogLevel level, std::string_view message) {
  LogState& s = state();
  std::shared_ptr<const Sink> sink;
  std::string withContext;
  if (level != LogLevel::Info && !tContexts.empty()) {
    withContext.append(message).append(" (in ").append(tContexts.back()).append(")");
    message = withContext;
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.write(level, message);
    sink = s.sink;
  }
  if (sink && *sink) (*sink)(level, message);
}

LogContext::LogContext(std::string where) { tContexts.push_back(std::move(where)); }

LogContext::~LogContext() { tContexts.pop_back(); }

Log::Sink Log::setSink(Sink sink) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Sink previous = s.sink ? *s.sink : Sink();
  s.sink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
  return previous;
}

bool Log::setFile(const std::string& path) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.flushHeld();
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Log::setConsoleLevel(LogLevel level) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.consoleLevel = level;
}

Log::Clock Log::setClock(Clock clock) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.flushHeld();
  Clock previous = std::move(s.clock);
  s.clock = std::move(clock);
  return previous;
}

void Log::flush() {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.flushHeld();
}

LogCapture::LogCapture() {
  previous_ = Log::setSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::setSink(std::move(previous_)); }

size_t LogCapture::count(LogLevel level) const {
  size_t n = 0;
  for (const Line& l : lines_) n += l.level == level ? 1 : 0;
  return n;
}

bool LogCapture::contains(std::string_view fragment) const {
  for (const Line& l : lines_) {
    if (l.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
