/*
 * Draws the texture, or a plain rectangle without one, in the box from screenBox(); the negated
 * comparisons also skip NaN alpha or sizes.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/DrawList.h"

namespace engine {

void RawImage::draw(DrawList& list, const RectLayout& layout, const GraphicDraw& how) const {
  if (!(how.color.a > 0.0f)) return;
  const ScreenBox box = screenBox(layout, how.offset);
  if (!(box.size.x > 0.0f) || !(box.size.y > 0.0f)) return;
  const Rect2D r{box.center, box.size, box.rotation};
  if (texture_) {
    list.image(r, texture_, how.color, uvRect_);
  } else {
    list.rect(r, how.color);
  }
}

}  // namespace engine
