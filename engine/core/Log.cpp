#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
  Log::Sink sink;
  std::FILE* file = nullptr;
  LogLevel consoleLevel = LogLevel::Info;
};

LogState& state() {
  static LogState s;
  return s;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log::info(std::string_view message) { write(LogLevel::Info, message); }
void Log::warning(std::string_view message) { write(LogLevel::Warning, message); }
void Log::error(std::string_view message) { write(LogLevel::Error, message); }

void Log::write(LogLevel level, std::string_view message) {
  LogState& s = state();
  if (s.sink) s.sink(level, message);
  if (level >= s.consoleLevel) {
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
  }
  if (s.file) {
    std::fprintf(s.file, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
    std::fflush(s.file);
  }
}

Log::Sink Log::setSink(Sink sink) {
  Sink previous = std::move(state().sink);
  state().sink = std::move(sink);
  return previous;
}

bool Log::setFile(const std::string& path) {
  LogState& s = state();
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Log::setConsoleLevel(LogLevel level) { state().consoleLevel = level; }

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
