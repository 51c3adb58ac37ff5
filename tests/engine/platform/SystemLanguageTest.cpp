/*
 * Checks how locale tags become SystemLanguage values and how the system's language is chosen.
 * languageFromLocaleTag does the mapping, systemLanguageIsoCode goes the other way, and
 * SystemLocale::language() answers from an override or, without one, from the environment through
 * SDL. The override and the environment variables are shared by the whole process, so the tests
 * that set them undo it at the end.
 */
#include "engine/platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/SystemLocale.h"

namespace engine {
namespace {

TEST(SystemLanguageTest, LocaleTagsMapToLanguages) {
  struct Case {
    const char* tag;
    SystemLanguage expected;
  };
  // Letter case, the separator and the .encoding or @modifier suffix don't change the result in
  // these tags. For Chinese a script outranks a region: zh_HK is Traditional, yet zh-Hans-HK is
  // Simplified. The old codes iw and in still mean Hebrew and Indonesian.
  const Case cases[] = {
      {"en", SystemLanguage::English},
      {"en_US", SystemLanguage::English},
      {"pt_BR.UTF-8", SystemLanguage::Portuguese},
      {"FR-ca", SystemLanguage::French},
      {"ca_ES", SystemLanguage::Catalan},
      {"eu_ES", SystemLanguage::Basque},
      {"de_DE@euro", SystemLanguage::German},
      {"zh", SystemLanguage::Chinese},
      {"zh_CN", SystemLanguage::ChineseSimplified},
      {"zh_TW", SystemLanguage::ChineseTraditional},
      {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"zh-Hans-HK", SystemLanguage::ChineseSimplified},
      {"he_IL", SystemLanguage::Hebrew},
      {"iw", SystemLanguage::Hebrew},
      {"id_ID", SystemLanguage::Indonesian},
      {"in", SystemLanguage::Indonesian},
      {"nb_NO", SystemLanguage::Norwegian},
      {"nn", SystemLanguage::Norwegian},
      {"sr_RS@latin", SystemLanguage::SerboCroatian},
      {"hr", SystemLanguage::SerboCroatian},
      {"uk_UA", SystemLanguage::Ukrainian},
      {"be_BY", SystemLanguage::Belarusian},
      {"C", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},
      {"eo", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {"_US", SystemLanguage::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(languageFromLocaleTag(c.tag), c.expected) << c.tag;
}

TEST(SystemLanguageTest, NamesAndCodes) {
  EXPECT_EQ(systemLanguageName(SystemLanguage::SerboCroatian), "Serbo-Croatian");
  EXPECT_EQ(systemLanguageName(SystemLanguage::Unknown), "Unknown");
  EXPECT_EQ(systemLanguageIsoCode(SystemLanguage::ChineseTraditional), "zh");
  EXPECT_EQ(systemLanguageIsoCode(SystemLanguage::Unknown), "");
  // Every language's own code maps back to it (Chinese forms aside: they share "zh").
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    const auto language = static_cast<SystemLanguage>(i);
    // The loop counts up to Unknown, so it covers the languages as long as Unknown is the last
    // value. Both Chinese forms are left out because zh maps back to plain Chinese.
    if (language == SystemLanguage::ChineseSimplified || language == SystemLanguage::ChineseTraditional ||
        language == SystemLanguage::Unknown) {
      continue;
    }
    EXPECT_EQ(languageFromLocaleTag(systemLanguageIsoCode(language)), language) << systemLanguageName(language);
  }
}

TEST(SystemLanguageTest, OverridePinsTheLanguage) {
  SystemLocale::setOverride(SystemLanguage::Catalan);
  EXPECT_EQ(SystemLocale::language(), SystemLanguage::Catalan);
  // Without this the pinned value would reach later tests, including the one that reads the
  // environment.
  SystemLocale::setOverride(std::nullopt);
}

TEST(SystemLanguageTest, FollowsTheEnvironmentThroughSdl) {
  // SDL reads LANG, then the LANGUAGE preference list; the first entry that names a known
  // language wins.
  const char* saved[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::string values[4];
  // Tells an unset variable from an empty one, so that either is restored as it was.
  bool had[4];
  for (int i = 0; i < 4; ++i) {
    const char* v = std::getenv(saved[i]);
    had[i] = v != nullptr;
    // Copied, because a later setenv may invalidate the pointer from getenv.
    if (v) values[i] = v;
    unsetenv(saved[i]);
  }
  setenv("LANG", "it_IT.UTF-8", 1);
  EXPECT_EQ(SystemLocale::language(), SystemLanguage::Italian);
  unsetenv("LANG");
  // eo maps to Unknown, so the search goes on to fr_FR. Getting French after Italian also shows
  // that language() doesn't hold on to its first answer.
  setenv("LANGUAGE", "eo:fr_FR", 1);
  EXPECT_EQ(SystemLocale::language(), SystemLanguage::French);
  for (int i = 0; i < 4; ++i) {
    if (had[i]) {
      setenv(saved[i], values[i].c_str(), 1);
    } else {
      unsetenv(saved[i]);
    }
  }
}

}  // namespace
}  // namespace engine
