/*
 * Tests how texts are looked up, how the language is chosen and how labels follow it. build()
 * takes the translation files as pairs of resource path and JSON text, and a second build() is a
 * later launch on the same preferences. The stored code and the language in use can differ:
 * LANGUAGE1 may name a language that has no table, and the manager then reports EN. Labels
 * register with the manager, and NextLanguages() stores the next loaded language and refreshes
 * them.
 */
#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/SystemLocale.h"
#include "engine/ui/AdvancedText.h"
#include "engine/ui/Text.h"
#include "services/media/I18nElement.h"
#include "services/media/I18nNumberedText.h"
#include "services/media/I18nResourcesManager.h"

namespace snipdrop::test {
namespace {

using L = engine::SystemLanguage;

class I18nTest : public MediaFixture {
 protected:
  // The override is static and would outlive the test, so it is cleared here for whatever runs
  // next.
  ~I18nTest() override { engine::SystemLocale::setOverride(std::nullopt); }

  // The initial text is the translation key, so it is set before the element joins the world. The
  // object is built detached and attached last, so the element finds its text component and key in
  // place when it starts.
  engine::Text& label(const std::string& text, bool advanced = false) {
    engine::GameObject& o = world->createDetached("Label");
    engine::Text& t = advanced ? o.addComponent<engine::AdvancedText>() : o.addComponent<engine::Text>();
    t.setText(text);
    o.addComponent<I18nElement>();
    world->attach(o, nullptr);
    return t;
  }
};

// The keys are matched exactly, and "Level " includes its trailing space. FR has an empty value on
// purpose, and IT lacks "Level ".
const std::pair<std::string, std::string> kEn{"I18n/EN", R"({"PLAY": "PLAY", "Level ": "Level "})"};
const std::pair<std::string, std::string> kFr{"I18n/FR", R"({"PLAY": "JOUER", "Level ": "Niveau ", "EMPTY": ""})"};
const std::pair<std::string, std::string> kIt{"I18n/IT", R"({"PLAY": "GIOCA"})"};

TEST_F(I18nTest, TheDeviceLanguageIsStoredAtTheFirstLaunchOnly) {
  // Catalan maps to ES, for which no table is loaded. The stored code stays ES all the same, and
  // the second launch does not replace it with FR.
  engine::SystemLocale::setOverride(L::Catalan);
  build({.files = {kEn, kFr}});
  EXPECT_EQ(prefs.getString("LANGUAGE1"), "ES");
  engine::SystemLocale::setOverride(L::French);
  build({.files = {kEn, kFr}});  // a later launch on a French device
  EXPECT_EQ(prefs.getString("LANGUAGE1"), "ES");
  EXPECT_EQ(i18n->GetLanguage(), "EN") << "ES is stored but not loaded";
}

TEST_F(I18nTest, DeviceLanguagesMapToTheirCodes) {
  const std::pair<L, const char*> cases[] = {
      {L::Catalan, "ES"}, {L::Basque, "ES"}, {L::Belarusian, "RU"}, {L::Ukrainian, "RU"},
      {L::ChineseTraditional, "ZH"}, {L::ChineseSimplified, "ZH"}, {L::Hebrew, "IW"}, {L::Indonesian, "IN"},
      {L::Japanese, "JA"}, {L::SerboCroatian, "SH"}, {L::Unknown, "EN"}, {L::Portuguese, "PT"}};
  for (const auto& [language, code] : cases) {
    EXPECT_EQ(I18nManager::CodeOf(language), code) << engine::systemLanguageName(language);
  }
}

TEST_F(I18nTest, AnUnloadedStoredLanguageReadsAsEnglishAndCyclesFromThere) {
  prefs.setString("LANGUAGE1", "DE");
  build({.files = {kEn, kFr}});
  EXPECT_EQ(i18n->GetLanguage(), "EN");
  EXPECT_EQ(i18n->GetString("PLAY"), "PLAY") << "no DE table: keys unchanged";
  // DE has no place among the loaded languages, so the cycle starts from EN: first FR, then past
  // the end back to EN.
  i18n->NextLanguages();
  EXPECT_EQ(data->GetLanguage(), "FR") << "the entry after EN";
  i18n->NextLanguages();
  EXPECT_EQ(data->GetLanguage(), "EN") << "wraps around";
}

TEST_F(I18nTest, WithoutEnglishLoadedAnUnknownLanguageCyclesToTheFirst) {
  prefs.setString("LANGUAGE1", "DE");
  build({.files = {kFr, kIt}});
  // Neither DE nor the EN fallback is loaded, so there is no place to step from and the first
  // table, FR, is taken.
  i18n->NextLanguages();
  EXPECT_EQ(data->GetLanguage(), "FR");
}

TEST_F(I18nTest, TheBaseTableFillsGapsAndTheGameTableWins) {
  prefs.setString("LANGUAGE1", "FR");
  // PLAY is in both tables and the game's JOUER beats the base's LANCER; SETTINGS is only in the
  // base table and comes from there.
  build({.files = {kEn, kFr, {"I18nBase/FR", R"({"PLAY": "LANCER", "SETTINGS": "RÉGLAGES"})"}}});
  EXPECT_EQ(i18n->GetString("SETTINGS"), "RÉGLAGES");
  EXPECT_EQ(i18n->GetString("PLAY"), "JOUER");
  EXPECT_EQ(i18n->GetString("EMPTY"), "EMPTY") << "an empty translation shows the key";
  EXPECT_EQ(i18n->GetString("MISSING"), "MISSING");
}

TEST_F(I18nTest, ABrokenTableIsOneLineAndItsLanguageShowsInEnglish) {
  prefs.setString("LANGUAGE1", "FR");
  // Two kinds of broken file: FR is cut off and does not parse, while the EN base is valid JSON
  // but an array. Both are dropped whole, so FR does not count as loaded even though its PLAY
  // entry looks complete.
  build({.files = {kEn, {"I18n/FR", R"({"PLAY": "JOUER",)"}, {"I18nBase/EN", R"(["not", "an object"])"}}});
  size_t lines = 0;
  for (const auto& l : log.lines()) lines += l.text.find("[I18n]") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 2u) << "one line per broken file";
  EXPECT_TRUE(log.contains("I18n/FR is not a JSON object of texts; it is ignored"));
  EXPECT_EQ(i18n->LanguageCount(), 1u);
  EXPECT_EQ(i18n->GetLanguage(), "EN");
  EXPECT_EQ(i18n->GetString("PLAY"), "PLAY");

  // Cleared so that the warning count below covers only ParseTable.
  log.clear();
  // Only "A" holds a text. The number and the null are skipped without rejecting the table, which
  // leaves one entry and one warning for the two of them.
  const auto table = I18nResourcesManager::ParseTable(R"({"A": "a", "B": 2, "C": null})", "I18n/XX");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 1u);
  EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u) << "entries that are not texts: said once";
}

TEST_F(I18nTest, LabelsTranslateOnCreationAndOnEveryLanguageChange) {
  build({.files = {kEn, kFr}});
  engine::Text& play = label("PLAY");
  engine::Text& title = label("Level ", true);
  EXPECT_EQ(play.text(), "PLAY");
  EXPECT_EQ(i18n->ElementCount(), 2u);
  int changes = 0;
  i18n->onChange.addListener([&] { ++changes; });
  i18n->NextLanguages();
  EXPECT_EQ(play.text(), "JOUER");
  EXPECT_EQ(title.text(), "Niveau ") << "outlined labels too";
  EXPECT_EQ(changes, 1);
  // This changes the language but does not touch existing labels: `play` keeps JOUER while a label
  // created afterwards already reads the English table. A caller that wants the screen updated has
  // to refresh it as well.
  i18n->SetLanguage("EN");
  EXPECT_EQ(play.text(), "JOUER") << "SetLanguage alone refreshes nothing";
  engine::Text& later = label("PLAY");
  EXPECT_EQ(later.text(), "PLAY") << "a new label translates itself";
}

TEST_F(I18nTest, ALabelWithoutTextLogsAndStaysOut) {
  build({.files = {kEn}});
  // Created directly in the world and without a text component, so the element has nothing to
  // translate when it is added. It logs this and does not register.
  engine::GameObject& o = world->createObject("Bare");
  o.addComponent<I18nElement>();
  EXPECT_TRUE(log.contains("Text component not found for translation"));
  EXPECT_EQ(i18n->ElementCount(), 0u);
}

TEST_F(I18nTest, ALabelDestroyedInPlayUnregistersButNotWhileQuitting) {
  build({.files = {kEn, kFr}});
  engine::Text& gone = label("PLAY");
  label("PLAY");
  // Two labels are registered and one is destroyed, so the count must drop to 1. A stale entry
  // would make the language change below reach a label that no longer exists.
  world->destroy(gone.gameObject());
  frames(1);
  EXPECT_EQ(i18n->ElementCount(), 1u);
  i18n->NextLanguages();  // the survivor refreshes; nothing touches the destroyed one
  // At quit the labels go without unregistering, whatever order the manager and they are torn
  // down in (the sanitizers see any touch of a manager already gone).
  world->shutdown();
}

TEST_F(I18nTest, TheLevelLabelKeepsItsNumberAcrossALanguageChange) {
  build({.files = {kEn, kFr}});
  engine::GameObject& o = world->createDetached("LevelLabel");
  engine::Text& t = o.addComponent<engine::Text>();
  // The key is set before attach, so the component has it when it starts.
  o.addComponent<I18nNumberedText>().key = "Level ";
  world->attach(o, nullptr);
  // The number reaches the component only through this text. On the change to FR the prefix "Level
  // " becomes "Niveau " and the 12 is kept, which gives "Niveau 12".
  t.setText(I18nNumberedText::Compose("Level ", 12));
  frames(1);
  EXPECT_EQ(t.text(), "Level 12");
  i18n->NextLanguages();
  EXPECT_EQ(t.text(), "Niveau 12");
}

}  // namespace
}  // namespace snipdrop::test
