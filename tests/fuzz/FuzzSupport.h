#pragma once

// Shared by the fuzz targets: the entry point libFuzzer calls, and the quiet log they run with.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

/// libFuzzer's entry point; each target defines it. The normal test build links the same
/// targets with FuzzReplay.cpp, which feeds it the seed corpus and every past crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace snipdrop::fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Keeps the log off stderr for the run (millions of inputs, each with its error line); the
/// lines still go through the whole log path, repeat limit included.
struct QuietLog {
  QuietLog() {
    engine::Log::setConsoleLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
  }
};

/// A fresh private folder for a target's files, in memory where the system has a tmpfs (a
/// store's fsync on a real disk would make each input cost milliseconds).
inline std::filesystem::path scratchFolder(const std::string& name) {
  const std::filesystem::path base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string pattern = (base / ("snipdrop-fuzz-" + name + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

}  // namespace snipdrop::fuzz
