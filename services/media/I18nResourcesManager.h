#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/levels/AResourcesManager.h"

namespace engine {
struct Sprite;
}

/// The translation tables: one flat JSON object (key -> text) per language under "I18n/<CODE>",
/// each completed by the optional base table "I18nBase/<CODE>" (the game's table wins). Loaded
/// once, when the object is created. A table that is not a JSON object of texts is ignored with
/// one log line naming the file: a broken game table leaves its language out (it shows in
/// English), a broken base table adds nothing.
class I18nResourcesManager : public AResourcesManager {
 public:
  static constexpr const char* I18N_PATH = "I18n";
  static constexpr const char* I18N_BASE_PATH = "I18nBase/";
  static constexpr const char* SPRITES_PATH = "Sprites/I18n/";

  using Table = std::map<std::string, std::string>;

  /// Language code -> table, in the order the languages are cycled.
  std::map<std::string, Table> i18ns;

  /// The table of `lang`, or null when that language is not loaded.
  const Table* GetStrings(const std::string& lang) const;
  /// The text of `key` in `lang`; `key` itself when the language or the key is missing.
  std::string GetString(const std::string& key, const std::string& lang) const;
  /// The image of `lang` ("Sprites/I18n/<lang>"), or null.
  std::shared_ptr<const engine::Sprite> GetSprite(const std::string& lang) const;

  /// `text` as a table; nothing (and one log line naming `file`) when it is not a JSON object.
  /// Entries whose value is not a string are left out, said once per file.
  static std::optional<Table> ParseTable(const std::string& text, const std::string& file);

 protected:
  void awake() override;
};
