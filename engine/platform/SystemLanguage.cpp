/*
 * Maps locale tags to SystemLanguage values, and those values back to names and ISO codes, from
 * one constant table. A tag is cut into language, script and country by languageFromLocaleTag,
 * which passes them to languageFromLocaleParts; there Chinese is decided first, then the table's
 * codes are searched, then the aliases. A code found in neither gives Unknown. The table is also
 * indexed directly by enum value, which a compile-time check keeps valid.
 */
#include "engine/platform/SystemLanguage.h"

#include <array>
#include <string>

namespace engine {
namespace {

// One language with its English name and code. Three Chinese rows share "zh", so a code alone does
// not identify a row.
struct LanguageRow {
  SystemLanguage language;
  std::string_view name;
  std::string_view iso;
};

// In enum order, so a language's row is at its own index.
constexpr std::array<LanguageRow, 43> kLanguages = {{
    {SystemLanguage::Afrikaans, "Afrikaans", "af"},
    {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Basque, "Basque", "eu"},
    {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg"},
    {SystemLanguage::Catalan, "Catalan", "ca"},
    {SystemLanguage::Chinese, "Chinese", "zh"},
    {SystemLanguage::ChineseSimplified, "Chinese (Simplified)", "zh"},
    {SystemLanguage::ChineseTraditional, "Chinese (Traditional)", "zh"},
    {SystemLanguage::Czech, "Czech", "cs"},
    {SystemLanguage::Danish, "Danish", "da"},
    {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Estonian, "Estonian", "et"},
    {SystemLanguage::Faroese, "Faroese", "fo"},
    {SystemLanguage::Finnish, "Finnish", "fi"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Greek, "Greek", "el"},
    {SystemLanguage::Hebrew, "Hebrew", "he"},
    {SystemLanguage::Hungarian, "Hungarian", "hu"},
    {SystemLanguage::Icelandic, "Icelandic", "is"},
    {SystemLanguage::Indonesian, "Indonesian", "id"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},
    {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Latvian, "Latvian", "lv"},
    {SystemLanguage::Lithuanian, "Lithuanian", "lt"},
    {SystemLanguage::Norwegian, "Norwegian", "no"},
    {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::Romanian, "Romanian", "ro"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::SerboCroatian, "Serbo-Croatian", "sh"},
    {SystemLanguage::Slovak, "Slovak", "sk"},
    {SystemLanguage::Slovenian, "Slovenian", "sl"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Swedish, "Swedish", "sv"},
    {SystemLanguage::Thai, "Thai", "th"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    {SystemLanguage::Unknown, "Unknown", ""},
}};

// Adding an enumerator before Unknown without a row moves Unknown from 42 to 43, so the row at
// index 42 no longer matches and the build stops. The last row must be Unknown because row() falls
// back on it.
constexpr bool rowsInEnumOrder() {
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    if (static_cast<std::size_t>(kLanguages[i].language) != i) return false;
  }
  return kLanguages.back().language == SystemLanguage::Unknown;
}
static_assert(rowsInEnumOrder(), "kLanguages must list every SystemLanguage in enum order");

// Codes that are not the row's own ISO code but name the same language: retired ISO codes
// (iw, in), the Norwegian written forms, and the languages of the former Serbo-Croatian.
struct Alias {
  std::string_view code;
  SystemLanguage language;
};
constexpr std::array<Alias, 7> kAliases = {{
    {"iw", SystemLanguage::Hebrew},
    {"in", SystemLanguage::Indonesian},
    {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},
    {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian},
}};

// Changes ASCII letters only, so the result does not depend on the C locale; other bytes pass
// through.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return out;
}

// A value outside the enum, negative ones included since the cast makes them huge, gets the last
// row, Unknown.
const LanguageRow& row(SystemLanguage language) {
  const auto i = static_cast<std::size_t>(language);
  return i < kLanguages.size() ? kLanguages[i] : kLanguages.back();
}

}  // namespace

std::string_view systemLanguageName(SystemLanguage language) { return row(language).name; }
std::string_view systemLanguageIsoCode(SystemLanguage language) { return row(language).iso; }

SystemLanguage languageFromLocaleParts(std::string_view language, std::string_view script,
                                       std::string_view country) {
  const std::string code = lower(language);
  if (code.empty()) return SystemLanguage::Unknown;
  // Handled before the table search, which would stop at the first "zh" row and lose the written
  // form. For example, zh with Hans and HK is Simplified, zh with only HK is Traditional, and zh
  // alone is Chinese.
  if (code == "zh") {
    const std::string s = lower(script);
    const std::string c = lower(country);
    // The script says which writing is meant; the country is only the usual choice there.
    if (s == "hant") return SystemLanguage::ChineseTraditional;
    if (s == "hans") return SystemLanguage::ChineseSimplified;
    if (c == "tw" || c == "hk" || c == "mo") return SystemLanguage::ChineseTraditional;
    if (c == "cn" || c == "sg") return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  for (const LanguageRow& r : kLanguages) {
    if (!r.iso.empty() && r.iso == code) return r.language;
  }
  // Reached only when no row has the code: "nb" matches no row and becomes Norwegian here.
  for (const Alias& a : kAliases) {
    if (a.code == code) return a.language;
  }
  return SystemLanguage::Unknown;
}

SystemLanguage languageFromLocaleTag(std::string_view tag) {
  // Drop the POSIX codeset and modifier: "sr_RS.UTF-8@latin" -> "sr_RS".
  tag = tag.substr(0, tag.find_first_of(".@"));
  std::string_view parts[3];
  int count = 0;
  // Takes at most three parts; later subtags are ignored. "zh-Hant-TW" gives zh, Hant and TW,
  // while "pt_BR" gives pt and BR.
  while (!tag.empty() && count < 3) {
    const std::size_t sep = tag.find_first_of("_-");
    parts[count++] = tag.substr(0, sep);
    tag = sep == std::string_view::npos ? std::string_view() : tag.substr(sep + 1);
  }
  // A four-letter second part is a script subtag (BCP 47 "zh-Hant-TW"); otherwise it is the country.
  std::string_view script, country;
  if (count >= 2 && parts[1].size() == 4) {
    script = parts[1];
    if (count == 3) country = parts[2];
  } else if (count >= 2) {
    country = parts[1];
  }
  // With an empty tag parts[0] is still an empty view, which yields Unknown.
  return languageFromLocaleParts(parts[0], script, country);
}

}  // namespace engine
