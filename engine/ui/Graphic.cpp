/*
 * Flattens an object's layout into the centre, size, angle and pixel scale of a screen box, with
 * the layout size made non-negative first, so a negatively sized rectangle keeps its extent.
 */
#include "engine/ui/Graphic.h"

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

ScreenBox screenBox(const RectLayout& layout, glm::vec2 offset) {
  const glm::vec2 scale = layout.toScreen.axisScale();
  ScreenBox box;
  box.center = layout.toScreen.point(layout.rect.center() + offset);
  box.size = glm::abs(layout.rect.size) * scale;
  box.rotation = layout.toScreen.screenRotation();
  box.pixelsPerUnit = scale.x;
  return box;
}

}  // namespace engine
