/*
 * Keeps the interface language as a code in the hub's data store and holds no copy of it, so
 * translations, the language image and the cycling read the store when called. Waking fills in the
 * device's language only when nothing is stored. Labels register themselves, and NextLanguages
 * stores the next loaded code before it refreshes them and raises onChange. Without a hub or data
 * store, a key is returned unchanged.
 */
#include "services/media/I18nManager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/platform/SystemLocale.h"
#include "engine/ui/Sprite.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/I18nElement.h"
#include "services/media/I18nResourcesManager.h"

namespace {

constexpr const char* DEFAULT_LANGUAGE = "EN";

PGDataManager* store() {
  PGManager* hub = BaseManager::pgManager();
  return hub ? hub->dataManager() : nullptr;
}

using L = engine::SystemLanguage;
// The array size must match the rows: an extra row does not compile, and a missing one leaves a
// pair with an empty code. All three Chinese values share "ZH".
constexpr std::array<std::pair<L, std::string_view>, 42> kCodes = {{
    {L::Afrikaans, "AF"},  {L::Arabic, "AR"},     {L::Basque, "ES"},    {L::Belarusian, "RU"},
    {L::Bulgarian, "BG"},  {L::Catalan, "ES"},    {L::Chinese, "ZH"},   {L::ChineseSimplified, "ZH"},
    {L::ChineseTraditional, "ZH"}, {L::Czech, "CS"}, {L::Danish, "DA"}, {L::Dutch, "NL"},
    {L::English, "EN"},    {L::Estonian, "ET"},   {L::Faroese, "FO"},   {L::Finnish, "FI"},
    {L::French, "FR"},     {L::German, "DE"},     {L::Greek, "EL"},     {L::Hebrew, "IW"},
    {L::Hungarian, "HU"},  {L::Icelandic, "IS"},  {L::Indonesian, "IN"}, {L::Italian, "IT"},
    {L::Japanese, "JA"},   {L::Korean, "KO"},     {L::Latvian, "LV"},   {L::Lithuanian, "LT"},
    {L::Norwegian, "NO"},  {L::Polish, "PL"},     {L::Portuguese, "PT"}, {L::Romanian, "RO"},
    {L::Russian, "RU"},    {L::SerboCroatian, "SH"}, {L::Slovak, "SK"}, {L::Slovenian, "SL"},
    {L::Spanish, "ES"},    {L::Swedish, "SV"},    {L::Thai, "TH"},      {L::Turkish, "TR"},
    {L::Ukrainian, "RU"},  {L::Vietnamese, "VI"},
}};

}  // namespace

std::string_view I18nManager::CodeOf(engine::SystemLanguage language) {
  for (const auto& [l, code] : kCodes) {
    if (l == language) return code;
  }
  return DEFAULT_LANGUAGE;
}

std::string I18nManager::Translate(const std::string& key) {
  PGManager* hub = pgManager();
  I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
  return i18n ? i18n->GetString(key) : key;
}

void I18nManager::awake() {
  BaseManager::awake();
  // Every text of the interface and the levels registers here as it first wakes, some of them
  // in play (a hint shown for the first time): room for all of them from the start.
  _elements.reserve(256);
  InitLanguage();
}

void I18nManager::InitLanguage() {
  PGDataManager* data = store();
  // A stored code is kept, so a later change of the device's language does not override the
  // player's choice.
  if (!data || data->HasLanguage()) return;
  SetLanguage(std::string(CodeOf(engine::SystemLocale::language())));
}

std::string I18nManager::GetString(const std::string& key) const {
  const PGDataManager* data = store();
  if (!i18NResourcesManager || !data) return key;
  // Looks up the stored code as it is, without GetLanguage's fallback to "EN"; an empty result
  // gives the key back, so a label is not blanked.
  std::string text = i18NResourcesManager->GetString(key, data->GetLanguage());
  return text.empty() ? key : text;
}

std::string I18nManager::GetLanguage() const {
  const PGDataManager* data = store();
  const std::string lang = data ? data->GetLanguage() : DEFAULT_LANGUAGE;
  return i18NResourcesManager && i18NResourcesManager->GetStrings(lang) ? lang : DEFAULT_LANGUAGE;
}

std::shared_ptr<const engine::Sprite> I18nManager::GetCurrentStrite() const {
  return i18NResourcesManager ? i18NResourcesManager->GetSprite(GetLanguage()) : nullptr;
}

void I18nManager::SetLanguage(const std::string& lang) {
  if (PGDataManager* data = store()) data->SetLanguage(lang);
}

size_t I18nManager::LanguageCount() const { return i18NResourcesManager ? i18NResourcesManager->i18ns.size() : 0; }

void I18nManager::NextLanguages() {
  if (!i18NResourcesManager || i18NResourcesManager->i18ns.empty()) return;
  std::vector<std::string> codes;
  codes.reserve(i18NResourcesManager->i18ns.size());
  for (const auto& [code, table] : i18NResourcesManager->i18ns) codes.push_back(code);
  const auto at = std::find(codes.begin(), codes.end(), GetLanguage());
  // A language that is not found gets -1, which makes the next index 0; with three codes, index 2
  // gives 3 % 3 = 0 and wraps to the first.
  const long index = at == codes.end() ? -1 : static_cast<long>(at - codes.begin());
  // Stored before the labels refresh, since their UpdateText translates through the stored
  // language.
  SetLanguage(codes[static_cast<size_t>(index + 1) % codes.size()]);
  // A label may go away while others refresh; the list is walked over a copy.
  const std::vector<engine::Ref<I18nElement>> elements = _elements;
  for (const engine::Ref<I18nElement>& e : elements) {
    if (e) e->UpdateText();
  }
  // Raised last, so listeners find the registered labels already rewritten.
  onChange.invoke();
}

void I18nManager::AddElement(I18nElement* i18n) {
  if (i18n) _elements.emplace_back(i18n);
}

void I18nManager::DelElement(I18nElement* i18n) {
  // Also drops references that are null, and every entry of a label that was added twice.
  std::erase_if(_elements, [i18n](const engine::Ref<I18nElement>& e) { return !e || e.get() == i18n; });
}
