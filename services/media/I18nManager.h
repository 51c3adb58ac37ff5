#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/platform/SystemLanguage.h"
#include "services/hub/BaseManager.h"

namespace engine {
struct Sprite;
}
class I18nElement;
class I18nResourcesManager;

/// The interface's language: the player's stored choice, or at the first launch the device's
/// language as a two-letter code. Translates keys through the tables of its loader, cycles the
/// loaded languages and refreshes the registered labels.
class I18nManager : public BaseManager {
 public:
  /// The table loader, set in the scene.
  engine::Ref<I18nResourcesManager> i18NResourcesManager;
  /// Raised after the player switched to the next language.
  engine::Event<> onChange;

  /// The translation of `key` in the stored language; `key` when there is none or it is "".
  std::string GetString(const std::string& key) const;
  /// The stored language when it is loaded, otherwise "EN".
  std::string GetLanguage() const;
  /// The image of GetLanguage(), or null.
  std::shared_ptr<const engine::Sprite> GetCurrentStrite() const;
  /// Stores `lang`; the labels are not refreshed.
  void SetLanguage(const std::string& lang);
  /// Switches to the loaded language after the current one (wrapping), refreshes every label and
  /// raises onChange.
  void NextLanguages();
  /// Stores the device's language when no language is stored yet.
  void InitLanguage();
  void AddElement(I18nElement* i18n);
  void DelElement(I18nElement* i18n);
  /// Number of loaded languages.
  size_t LanguageCount() const;
  /// Registered labels, in registration order.
  size_t ElementCount() const { return _elements.size(); }

  /// The code a device language maps to ("ES" for Catalan and Basque, "EN" for an unknown one).
  static std::string_view CodeOf(engine::SystemLanguage language);

  /// The live manager's translation of `key`, or `key` when there is no manager (for texts the
  /// code writes, such as the level label).
  static std::string Translate(const std::string& key);

 protected:
  void awake() override;

 private:
  std::vector<engine::Ref<I18nElement>> _elements;
};
