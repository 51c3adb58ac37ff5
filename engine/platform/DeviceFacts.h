#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// The raw text and numbers the device description is derived from. fromSystem() reads them from
/// the running machine; tests fill them by hand so the derivation can be checked on any host.
struct DeviceFacts {
  std::string dmiProductName;  ///< /sys/class/dmi/id/product_name ("" when unreadable)
  std::string hostname;
  std::string kernelName;     ///< uname sysname, e.g. "Linux"
  std::string kernelRelease;  ///< uname release
  std::string machine;        ///< uname machine, e.g. "x86_64"
  std::string osRelease;      ///< contents of /etc/os-release (or /usr/lib/os-release)
  std::string cpuInfo;        ///< contents of /proc/cpuinfo
  std::string memInfo;        ///< contents of /proc/meminfo
  std::string cpuMaxFreqKhz;  ///< cpufreq cpuinfo_max_freq of cpu0, in kHz ("" when absent)
  std::string machineId;      ///< /etc/machine-id, or the D-Bus copy when that is missing
  long onlineCpus = 0;        ///< sysconf(_SC_NPROCESSORS_ONLN)
  std::uint64_t physicalBytes = 0;  ///< pages × page size, the fallback for MemTotal

  /// Reads every fact; missing files leave their field empty (no log: the derivation decides).
  static DeviceFacts fromSystem();
};

/// Whole contents of a small text file, or "" when it cannot be read. At most `maxBytes` bytes.
std::string readSmallFile(const std::string& path, std::size_t maxBytes = 1 << 20);

}  // namespace engine
