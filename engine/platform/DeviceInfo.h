#pragma once

#include <string>
#include <string_view>

#include "engine/platform/DeviceFacts.h"

namespace engine {

/// What the services report about the device: model, OS, memory, processor and a per-app
/// device identifier. Values that cannot be found are "" or 0, never made up.
struct DeviceInfo {
  std::string model;          ///< DMI product name, else the host name
  std::string osDescription;  ///< e.g. "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64 x86_64"
  int memoryMb = 0;
  int coreCount = 0;
  int cpuFrequencyMhz = 0;    ///< maximum frequency when the kernel reports it, else the current one
  std::string cpuType;        ///< processor model name
  /// 64 hex digits, HMAC-SHA-256 of the application identifier keyed with the machine id: stable
  /// per machine and application, and the machine id cannot be recovered from it.
  std::string uniqueIdentifier;

  /// The running machine, read once and cached for the process.
  static const DeviceInfo& current();
  /// Derives the description from raw facts for application `appIdentifier`.
  static DeviceInfo fromFacts(const DeviceFacts& facts, std::string_view appIdentifier);

  /// Value of `key` in an os-release text (quotes and backslash escapes removed), or "".
  static std::string osReleaseValue(std::string_view osRelease, std::string_view key);
  /// Value of the first "key : value" line of /proc/cpuinfo-style text whose key is `key`, or "".
  static std::string cpuInfoValue(std::string_view cpuInfo, std::string_view key);
};

}  // namespace engine
