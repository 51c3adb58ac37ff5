#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

/// A drop shadow under the graphics of its object: a copy of each one, moved by effectDistance
/// and drawn in effectColor before it. Disabling the component hides the shadow.
class Shadow final : public Component {
 public:
  const glm::vec4& effectColor() const { return effectColor_; }
  void setEffectColor(const glm::vec4& c) { effectColor_ = c; }
  /// Offset in the graphic's layout space (canvas units, y up: (4, -4) is down and to the right).
  glm::vec2 effectDistance() const { return effectDistance_; }
  void setEffectDistance(glm::vec2 d) { effectDistance_ = d; }
  /// Multiplies the shadow's alpha by the graphic's, so a fading graphic takes its shadow along.
  bool useGraphicAlpha() const { return useGraphicAlpha_; }
  void setUseGraphicAlpha(bool on) { useGraphicAlpha_ = on; }

  /// The colour the shadow of a graphic drawn in `graphicColor` gets.
  glm::vec4 shadowColor(const glm::vec4& graphicColor) const {
    glm::vec4 c = effectColor_;
    if (useGraphicAlpha_) c.a *= graphicColor.a;
    return c;
  }

 private:
  friend struct UiFieldAccess;

  glm::vec4 effectColor_{0.0f, 0.0f, 0.0f, 0.5f};
  glm::vec2 effectDistance_{1.0f, -1.0f};
  bool useGraphicAlpha_ = true;
};

}  // namespace engine
