#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace engine {

/// For start-up timing from outside (bench/render/startup.sh): when SNIPDROP_FIRST_FRAME_MARK
/// names a file, the first call of the process writes the wall clock in nanoseconds and the peak
/// resident memory so far in KiB ("<ns> <kib>\n") to it; later calls do nothing. Header-only and
/// on the C library alone, so a bare comparison program can mark its first frame the same way.
/// Writes "<wall clock ns> <peak resident KiB>\n" to `path`; false if it cannot be written.
inline bool writeFirstFrameMark(const char* path) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long peakKib = -1;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "VmHWM:", 6) == 0) {
        peakKib = std::strtol(line + 6, nullptr, 10);
        break;
      }
    }
    std::fclose(status);
  }
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return false;
  const bool written =
      std::fprintf(out, "%lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, peakKib) > 0;
  return std::fclose(out) == 0 && written;
}

/// Called at every swap: marks the process's first one only.
inline void markFirstFrame() {
  static bool marked = false;
  if (marked) return;
  marked = true;
  const char* path = std::getenv("SNIPDROP_FIRST_FRAME_MARK");
  if (path != nullptr && *path != '\0') writeFirstFrameMark(path);
}

}  // namespace engine
