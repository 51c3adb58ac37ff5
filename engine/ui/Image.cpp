#include "engine/ui/Image.h"

#include "engine/render/DrawList.h"

namespace engine {

// Out of line on purpose: engine/render has a pixel buffer also named engine::Image, and a
// strong definition here keeps the linker from merging this class's constructor and destructor
// with that struct's inline ones while both names exist.
Image::Image() : Graphic(glm::vec4(1.0f)) {}
Image::~Image() = default;

void Image::draw(DrawList& list, const RectLayout& layout, const GraphicDraw& how) const {
  if (!(how.color.a > 0.0f)) return;
  const ScreenBox box = screenBox(layout, how.offset);
  if (!(box.size.x > 0.0f) || !(box.size.y > 0.0f)) return;
  Rect2D r;
  r.center = box.center;
  r.size = box.size;
  r.rotation = box.rotation;
  r.cornerRadius = cornerRadius_ * box.pixelsPerUnit;
  if (sprite_ && sprite_->texture) {
    list.image(r, sprite_->texture, how.color, sprite_->uv);
  } else {
    list.rect(r, how.color);
  }
}

}  // namespace engine
