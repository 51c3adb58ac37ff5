/*
 * Chooses the installer name from an environment value. Null or empty falls back to the default
 * silently, while a value that fails the length and character check does so with a warning. The
 * environment is read again on each call.
 */
#include "engine/platform/AppIdentity.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The name ends up in analytics records; anything longer or stranger is a misconfiguration.
constexpr std::size_t kMaxInstallerLength = 64;

bool usableName(std::string_view s) {
  if (s.empty() || s.size() > kMaxInstallerLength) return false;
  for (char c : s) {
    // Space (0x20) passes and DEL (0x7f) fails. Bytes of a multi-byte UTF-8 sequence are 0x80 or
    // above, so accented names fail too.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) return false;
  }
  return true;
}

}  // namespace

std::string AppIdentity::installerName() { return installerNameFrom(std::getenv(kInstallerEnv)); }

std::string AppIdentity::installerNameFrom(const char* envValue) {
  if (envValue == nullptr || *envValue == '\0') return std::string(kDefaultInstaller);
  if (!usableName(envValue)) {
    Log::warning(std::string("AppIdentity: ignoring ") + kInstallerEnv +
                 " (must be 1-64 printable ASCII characters); using \"local\"");
    return std::string(kDefaultInstaller);
  }
  return envValue;
}

}  // namespace engine
