/*
 * Collects raw facts from /sys, /proc, /etc, uname and sysconf without interpreting them. Sources
 * are read independently, so one that fails leaves its own field empty or unknown and the rest
 * still fill in.
 */
#include "engine/platform/DeviceFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace engine {

std::string readSmallFile(const std::string& path, std::size_t maxBytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  std::string text;
  char chunk[4096];
  // /proc files report size 0, so read until EOF instead of asking for the size.
  while (text.size() < maxBytes) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n == 0) break;
    text.append(chunk, n);
  }
  std::fclose(f);
  // The last chunk may overshoot: with a limit of 256, one read can bring in up to 4096 bytes,
  // which are then cut to 256.
  if (text.size() > maxBytes) text.resize(maxBytes);
  return text;
}

DeviceFacts DeviceFacts::fromSystem() {
  DeviceFacts f;
  f.dmiProductName = readSmallFile("/sys/class/dmi/id/product_name", 256);
  char host[HOST_NAME_MAX + 1] = {};
  // Offering one byte less than the zeroed buffer keeps a terminator in place even if a long name
  // is truncated without one.
  if (gethostname(host, sizeof host - 1) == 0) f.hostname = host;
  utsname u{};
  if (uname(&u) == 0) {
    f.kernelName = u.sysname;
    f.kernelRelease = u.release;
    f.machine = u.machine;
  }
  f.osRelease = readSmallFile("/etc/os-release", 64 * 1024);
  if (f.osRelease.empty()) f.osRelease = readSmallFile("/usr/lib/os-release", 64 * 1024);
  f.cpuInfo = readSmallFile("/proc/cpuinfo", 4 << 20);
  f.memInfo = readSmallFile("/proc/meminfo", 64 * 1024);
  f.cpuMaxFreqKhz = readSmallFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", 64);
  f.machineId = readSmallFile("/etc/machine-id", 256);
  if (f.machineId.empty()) f.machineId = readSmallFile("/var/lib/dbus/machine-id", 256);
  f.onlineCpus = sysconf(_SC_NPROCESSORS_ONLN);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure, which would become a huge unsigned value, hence the checks.
  // Widening before multiplying avoids overflow where long is 32 bits: 4194304 pages of 4096 bytes
  // are 16 GiB.
  if (pages > 0 && pageSize > 0) f.physicalBytes = std::uint64_t(pages) * std::uint64_t(pageSize);
  return f;
}

}  // namespace engine
