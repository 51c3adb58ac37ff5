/*
 * Turns raw facts into the reported device description, trying the preferred source for a field
 * first and then its fallbacks. fromFacts() works only on the facts it is given, using the two
 * text lookups for os-release and for the "key : value" files, and leaves the identifier to
 * deriveIdentifier(). current() joins it to the real machine and keeps the result.
 */
#include "engine/platform/DeviceInfo.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Sha256.h"

namespace engine {
namespace {

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Firmware fills the DMI product name with these when the maker did not; they name no device.
bool isPlaceholderModel(std::string_view s) {
  // The comparison is exact and case-sensitive, which is why one phrase is listed in two
  // spellings. Callers must trim first, since the sysfs text ends in a newline.
  static constexpr std::array<std::string_view, 6> kPlaceholders = {
      "To be filled by O.E.M.", "To Be Filled By O.E.M.", "System Product Name", "Default string", "None",
      "Not Specified"};
  for (std::string_view p : kPlaceholders) {
    if (s == p) return true;
  }
  return false;
}

// The leading number of a value such as "16318572 kB" or "2995.202".
template <class T>
bool parseNumber(std::string_view s, T& out) {
  s = trim(s);
  // from_chars stops at the first character that cannot belong to the number, so "16318572 kB"
  // yields 16318572. Text without a leading number and values too large for T both return false.
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr != s.data();
}

bool isMachineId(std::string_view id) {
  // The length is that of the trimmed text. A UUID written with dashes has 36 characters and is
  // refused.
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string deriveIdentifier(const DeviceFacts& facts, std::string_view appIdentifier) {
  std::string_view key = trim(facts.machineId);
  if (!isMachineId(key)) {
    // Without a machine id the host name is the only stable thing left; weaker but still per machine.
    key = trim(facts.hostname);
    if (key.empty()) {
      Log::error("DeviceInfo: no /etc/machine-id and no host name; device identifier is empty");
      return {};
    }
    Log::warning("DeviceInfo: /etc/machine-id missing or malformed; device identifier derived from the host name");
  }
  // The key is the text itself, 32 hex characters rather than 16 decoded bytes, with its letter
  // case kept. Changing the trimming, the key form or the application identifier gives existing
  // devices a new identifier.
  return Sha256::toHex(Sha256::hmac(key, appIdentifier));
}

}  // namespace

std::string DeviceInfo::osReleaseValue(std::string_view osRelease, std::string_view key) {
  while (!osRelease.empty()) {
    const std::size_t eol = osRelease.find('\n');
    std::string_view line = trim(osRelease.substr(0, eol));
    osRelease = eol == std::string_view::npos ? std::string_view() : osRelease.substr(eol + 1);
    // Matching at the line start keeps "NAME" from finding PRETTY_NAME=, and requiring '=' right
    // after the key keeps it from finding a longer key that begins with NAME.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
    std::string_view raw = line.substr(key.size() + 1);
    std::string value;
    // os-release uses shell quoting: "..." with backslash escapes, or '...' taken literally.
    if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
      const char quote = raw.front();
      // The value ends at the first unescaped matching quote, and what follows is dropped. "Foo
      // \"1\"" in double quotes becomes Foo "1"; in single quotes the backslashes would stay.
      for (std::size_t i = 1; i < raw.size() && raw[i] != quote; ++i) {
        if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size()) ++i;
        value += raw[i];
      }
    } else {
      value = std::string(raw);
    }
    return value;
  }
  return {};
}

std::string DeviceInfo::cpuInfoValue(std::string_view cpuInfo, std::string_view key) {
  while (!cpuInfo.empty()) {
    const std::size_t eol = cpuInfo.find('\n');
    const std::string_view line = cpuInfo.substr(0, eol);
    cpuInfo = eol == std::string_view::npos ? std::string_view() : cpuInfo.substr(eol + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Trimming removes the tabs that pad names before the colon. Splitting at the first colon
    // leaves later ones in the value. Where processors repeat a key, the first processor's value
    // is returned.
    if (trim(line.substr(0, colon)) == key) return std::string(trim(line.substr(colon + 1)));
  }
  return {};
}

DeviceInfo DeviceInfo::fromFacts(const DeviceFacts& facts, std::string_view appIdentifier) {
  DeviceInfo info;

  const std::string_view product = trim(facts.dmiProductName);
  info.model = std::string(!product.empty() && !isPlaceholderModel(product) ? product : trim(facts.hostname));

  std::string kernel;
  for (std::string_view part : {trim(facts.kernelName), trim(facts.kernelRelease), trim(facts.machine)}) {
    if (part.empty()) continue;
    if (!kernel.empty()) kernel += ' ';
    kernel += part;
  }
  std::string pretty = osReleaseValue(facts.osRelease, "PRETTY_NAME");
  if (pretty.empty()) pretty = osReleaseValue(facts.osRelease, "NAME");
  info.osDescription = pretty.empty() ? kernel : kernel.empty() ? pretty : pretty + "; " + kernel;

  std::uint64_t memKb = 0;
  // MemTotal is in kB and the division rounds down: 16318572 kB becomes 15936 MB. A missing,
  // unreadable or zero value falls through to the page-based size.
  if (parseNumber(cpuInfoValue(facts.memInfo, "MemTotal"), memKb) && memKb > 0) {
    info.memoryMb = static_cast<int>(memKb / 1024);
  } else {
    info.memoryMb = static_cast<int>(facts.physicalBytes / (1024 * 1024));
  }

  if (facts.onlineCpus > 0) {
    info.coreCount = static_cast<int>(facts.onlineCpus);
  } else {
    // Each logical processor has its own "processor : N" line.
    int n = 0;
    for (std::size_t at = 0; (at = facts.cpuInfo.find("processor", at)) != std::string::npos; at += 9) {
      // Only a match at a line start counts, so "processor" inside a model name is ignored.
      // Testing at == 0 first avoids indexing before the text.
      if (at == 0 || facts.cpuInfo[at - 1] == '\n') ++n;
    }
    info.coreCount = n;
  }

  std::uint64_t khz = 0;
  double mhz = 0;
  if (parseNumber(facts.cpuMaxFreqKhz, khz) && khz > 0) {
    // Adding 500 rounds to the nearest MHz: 2995202 kHz gives 2995, and 2995500 gives 2996. If
    // neither source parses to a positive number, the field stays 0.
    info.cpuFrequencyMhz = static_cast<int>((khz + 500) / 1000);
  } else if (parseNumber(cpuInfoValue(facts.cpuInfo, "cpu MHz"), mhz) && mhz > 0) {
    info.cpuFrequencyMhz = static_cast<int>(std::lround(mhz));
  }

  // x86 says "model name"; older ARM kernels "Processor" or "Hardware"; MIPS "cpu model".
  for (std::string_view key : {"model name", "Processor", "Hardware", "cpu model"}) {
    // Lookup is case-sensitive, so "Processor" does not pick up the numbered "processor" lines. A
    // key with an empty value counts as absent and the next one is tried.
    info.cpuType = cpuInfoValue(facts.cpuInfo, key);
    if (!info.cpuType.empty()) break;
  }
  if (info.cpuType.empty()) info.cpuType = std::string(trim(facts.machine));

  info.uniqueIdentifier = deriveIdentifier(facts, appIdentifier);
  return info;
}

const DeviceInfo& DeviceInfo::current() {
  // A local static is initialised once, even when threads race on the first call. Later changes,
  // such as a new host name or processors going offline, are not seen until restart.
  static const DeviceInfo info = fromFacts(DeviceFacts::fromSystem(), AppIdentity::kIdentifier);
  return info;
}

}  // namespace engine
