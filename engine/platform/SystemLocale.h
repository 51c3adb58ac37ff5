#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/SystemLanguage.h"

namespace engine {

/// The device's language, from SDL's preferred locales (on Linux: LANG, then the LANGUAGE list).
/// Works before SDL_Init.
class SystemLocale {
 public:
  /// The first preferred locale that names a known language; Unknown when none does.
  /// Returns the override instead while one is set.
  static SystemLanguage language();
  /// Preferred locales in order of preference, as "ll" or "ll_CC" tags.
  static std::vector<std::string> preferredLocales();
  /// Pins language() for tests and for a command-line choice; nullopt restores the device's.
  static void setOverride(std::optional<SystemLanguage> language);
};

}  // namespace engine
