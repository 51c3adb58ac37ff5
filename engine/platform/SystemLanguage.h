#pragma once

#include <string_view>

namespace engine {

/// Languages a device can report, named as the localisation tables know them. Unknown covers
/// every language not listed and a locale that names no language ("C", "POSIX").
enum class SystemLanguage {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, ChineseSimplified,
  ChineseTraditional, Czech, Danish, Dutch, English, Estonian, Faroese, Finnish, French, German,
  Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian,
  Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish,
  Swedish, Thai, Turkish, Ukrainian, Vietnamese, Unknown
};

/// English name, e.g. "Serbo-Croatian", "Chinese (Traditional)", "Unknown".
std::string_view systemLanguageName(SystemLanguage language);
/// ISO 639-1 code in lower case ("zh" for every form of Chinese); "" for Unknown.
std::string_view systemLanguageIsoCode(SystemLanguage language);
/// Language of a locale given as its parts (language "pt", script "Hant" or "", country "BR" or "").
SystemLanguage languageFromLocaleParts(std::string_view language, std::string_view script,
                                       std::string_view country);
/// Language of a POSIX or BCP 47 locale tag: "pt_BR.UTF-8", "zh-Hant-TW", "sr@latin", "C".
SystemLanguage languageFromLocaleTag(std::string_view tag);

}  // namespace engine
