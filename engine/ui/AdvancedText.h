#pragma once

#include "engine/ui/Text.h"

namespace engine {

/// A label with an outline around its glyphs (titles and buttons over busy backgrounds).
class AdvancedText final : public Text {
 public:
  const glm::vec4& outlineColor() const { return outlineColor_; }
  void setOutlineColor(const glm::vec4& c) { outlineColor_ = c; }
  /// Thickness in canvas units (0: no outline).
  float outlineWidth() const { return outlineWidth_; }
  void setOutlineWidth(float w) { outlineWidth_ = w; }

 protected:
  void decorate(TextStyle& style, TextPlacement& placement, const RectLayout& layout,
                const GraphicDraw& how) const override;

 private:
  friend struct UiFieldAccess;

  glm::vec4 outlineColor_{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth_ = 3.0f;
};

}  // namespace engine
