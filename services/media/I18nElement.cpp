#include "services/media/I18nElement.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/AdvancedText.h"
#include "services/hub/PGManager.h"
#include "services/media/I18nManager.h"

void I18nElement::awake() {
  BaseManager::awake();
  // The plain label is a Text that is not the outlined kind.
  // Looked up in place: a text may first wake in play (a hint shown for the first time).
  for (const auto& c : gameObject().components()) {
    auto* t = dynamic_cast<engine::Text*>(c.get());
    if (t && !t->destroyQueued() && !dynamic_cast<engine::AdvancedText*>(t)) {
      _text = engine::Ref<engine::Text>(t);
      break;
    }
  }
  if (_text) {
    _key = _text->text();
  } else if (engine::AdvancedText* advanced = gameObject().getComponent<engine::AdvancedText>()) {
    _textAdvanced = engine::Ref<engine::AdvancedText>(advanced);
    _key = advanced->text();
    usingAdvancedText = true;
  } else {
    engine::Log::error("Text component not found for translation: '" + gameObject().name() + "'");
    return;
  }
  UpdateText();
  PGManager* hub = pgManager();
  if (I18nManager* i18n = hub ? hub->i18nManager() : nullptr) {
    i18n->AddElement(this);
    _registered = true;
  }
}

void I18nElement::UpdateText() {
  const std::string text = I18nManager::Translate(_key);
  if (usingAdvancedText) {
    if (_textAdvanced) _textAdvanced->setText(text);
  } else if (_text) {
    _text->setText(text);
  }
}

void I18nElement::OnDisposeNotQuitting() {
  if (!_registered) return;
  PGManager* hub = pgManager();
  if (I18nManager* i18n = hub ? hub->i18nManager() : nullptr) i18n->DelElement(this);
}
