#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"

namespace engine {
class Text;
}

/// A label that the code writes as a translated word followed by a number ("Level 12"): when the
/// player changes the language it rewrites the word and keeps the number that is there.
class I18nNumberedText : public BaseManager {
 public:
  /// The word's translation key, number excluded ("Level ").
  std::string key;

  /// Translation of `key` followed by `number`.
  static std::string Compose(const std::string& key, int number);
  /// Rewrites the word in the label's current text.
  void Refresh();

 protected:
  void awake() override;
  void start() override;

 private:
  engine::Ref<engine::Text> _text;
};
