#include "engine/ui/AdvancedText.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"

namespace engine {

void AdvancedText::decorate(TextStyle& style, TextPlacement& placement, const RectLayout& layout,
                            const GraphicDraw& how) const {
  if (!(outlineWidth_ > 0.0f)) return;
  style.outline = std::max(1, static_cast<int>(std::lround(outlineWidth_ * layout.canvasScale)));
  if (how.shadow) {
    placement.outlineColor = how.color;
  } else {
    // The outline fades with the label, so a fade-out leaves no outline behind.
    placement.outlineColor = glm::vec4(glm::vec3(outlineColor_), outlineColor_.a * how.color.a);
  }
}

}  // namespace engine
