/*
 * Keeps a label's word in the current language: start subscribes Refresh to the language manager's
 * change event, and Refresh replaces what precedes the trailing digits.
 */
#include "services/media/I18nNumberedText.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "services/hub/PGManager.h"
#include "services/media/I18nManager.h"

std::string I18nNumberedText::Compose(const std::string& key, int number) {
  return I18nManager::Translate(key) + std::to_string(number);
}

void I18nNumberedText::awake() {
  BaseManager::awake();
  _text = engine::Ref<engine::Text>(gameObject().getComponent<engine::Text>());
}

void I18nNumberedText::start() {
  PGManager* hub = pgManager();
  if (I18nManager* i18n = hub ? hub->i18nManager() : nullptr) i18n->onChange.addListener(this, &I18nNumberedText::Refresh);
}

void I18nNumberedText::Refresh() {
  if (!_text) return;
  const std::string& current = _text->text();
  size_t digits = current.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(current[digits - 1]))) --digits;
  if (digits == current.size()) return;  // no number written yet
  // For "Level 12" the backward scan stops at index 6, so substr gives "12" and only the word
  // changes.
  _text->setText(I18nManager::Translate(key) + current.substr(digits));
}
