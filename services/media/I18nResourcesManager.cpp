/*
 * Builds the translation tables at awake and answers lookups from them afterwards. Each game table
 * is parsed first, then filled from the base table of the same code, and the result is stored in
 * i18ns under that code. The lookups only read that map and fall back to the key or to null when
 * something is absent.
 */
#include "services/media/I18nResourcesManager.h"

#include "engine/assets/TextAsset.h"
#include "engine/ui/Sprite.h"

std::optional<I18nResourcesManager::Table> I18nResourcesManager::ParseTable(const std::string& text,
                                                                              const std::string& file) {
  // The false argument turns parse exceptions off: malformed text comes back as a discarded value,
  // which the next test catches.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::Log::error("[I18n] " + file + " is not a JSON object of texts; it is ignored");
    return std::nullopt;
  }
  Table table;
  std::string skipped;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.value().is_string()) {
      table.emplace(it.key(), it.value().get<std::string>());
    } else if (skipped.empty()) {
      // Only the first skipped key is kept, enough for the single warning after the loop.
      skipped = it.key();
    }
  }
  if (!skipped.empty()) {
    engine::Log::warning("[I18n] " + file + ": the value of '" + skipped + "' (and any other that is not a text) is ignored");
  }
  return table;
}

void I18nResourcesManager::awake() {
  AResourcesManager::awake();
  for (auto& [code, asset] : LoadDictionary<engine::TextAsset>(I18N_PATH)) {
    if (!asset) continue;
    std::optional<Table> table = ParseTable(asset->text, std::string(I18N_PATH) + "/" + code);
    if (!table) continue;
    // The base table is reached only once the game table has parsed, so a base table alone does
    // not add a language.
    const std::string basePath = I18N_BASE_PATH + code;
    if (std::shared_ptr<engine::TextAsset> base = Load<engine::TextAsset>(basePath)) {
      if (std::optional<Table> baseTable = ParseTable(base->text, basePath)) {
        // emplace keeps the game's own entry where both tables have the key.
        for (auto& [key, value] : *baseTable) table->emplace(key, value);
      }
    }
    i18ns[code] = std::move(*table);
  }
}

// The pointer refers into i18ns, so it must not outlive that entry.
const I18nResourcesManager::Table* I18nResourcesManager::GetStrings(const std::string& lang) const {
  auto it = i18ns.find(lang);
  return it == i18ns.end() ? nullptr : &it->second;
}

std::string I18nResourcesManager::GetString(const std::string& key, const std::string& lang) const {
  const Table* table = GetStrings(lang);
  if (!table) return key;
  auto it = table->find(key);
  return it == table->end() ? key : it->second;
}

std::shared_ptr<const engine::Sprite> I18nResourcesManager::GetSprite(const std::string& lang) const {
  engine::ResourceFolder* folder = resources();
  // Asking the folder first makes a language without an image a plain null instead of a failed
  // load.
  if (!folder || !folder->contains<engine::Sprite>(SPRITES_PATH + lang)) return nullptr;
  return folder->load<engine::Sprite>(SPRITES_PATH + lang);
}
