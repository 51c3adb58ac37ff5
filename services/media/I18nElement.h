#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"

namespace engine {
class AdvancedText;
class Text;
}

/// Sits on a label: its scene text is the translation key, and the label shows the key's
/// translation from creation on and after every language change.
class I18nElement : public BaseManager {
 public:
  /// Writes the translation of the key into the label.
  void UpdateText();
  const std::string& key() const { return _key; }
  bool isUsingAdvancedText() const { return usingAdvancedText; }

 protected:
  void awake() override;
  void OnDisposeNotQuitting() override;

 private:
  std::string _key;
  bool usingAdvancedText = false;
  engine::Ref<engine::Text> _text;
  engine::Ref<engine::AdvancedText> _textAdvanced;
  bool _registered = false;
};
