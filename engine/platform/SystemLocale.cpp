/*
 * Picks the device's language from SDL's locale list, unless an override is set. The override
 * lives in one process-wide slot that setOverride writes and language() consults before asking
 * SDL.
 */
#include "engine/platform/SystemLocale.h"

#include <SDL.h>

namespace engine {
namespace {

std::optional<SystemLanguage>& overrideSlot() {
  static std::optional<SystemLanguage> slot;
  return slot;
}

}  // namespace

std::vector<std::string> SystemLocale::preferredLocales() {
  std::vector<std::string> tags;
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (locales == nullptr) return tags;
  // The list ends with an entry whose language is null.
  for (const SDL_Locale* l = locales; l->language != nullptr; ++l) {
    std::string tag = l->language;
    if (l->country != nullptr && *l->country != '\0') tag += std::string("_") + l->country;
    tags.push_back(std::move(tag));
  }
  // The tags hold their own copies, so the whole list can be released with one call.
  SDL_free(locales);
  return tags;
}

SystemLanguage SystemLocale::language() {
  if (overrideSlot()) return *overrideSlot();
  for (const std::string& tag : preferredLocales()) {
    const SystemLanguage language = languageFromLocaleTag(tag);
    // A locale such as "C" is passed over in favour of the next one.
    if (language != SystemLanguage::Unknown) return language;
  }
  return SystemLanguage::Unknown;
}

void SystemLocale::setOverride(std::optional<SystemLanguage> language) { overrideSlot() = language; }

}  // namespace engine
