/*
 * Turns a label and its layout into one text item of the draw list. textStyle() settles what is
 * rasterized, in whole pixels; draw() adds where it goes, how it is scaled and turned, and its
 * colour, then lets decorate() adjust both before the item is appended.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"

namespace engine {
namespace {

// A label scaled below this (shrunk away by a show/hide animation) is not drawn at all.
constexpr float kMinScale = 1e-3f;

TextAlign lineAlign(TextAnchor a) {
  const float x = anchorFraction(a).x;
  return x < 0.25f ? TextAlign::Left : x > 0.75f ? TextAlign::Right : TextAlign::Center;
}

}  // namespace

Text::Text() : Graphic(glm::vec4(0.196f, 0.196f, 0.196f, 1.0f)) {}
Text::~Text() = default;

TextStyle Text::textStyle(const RectLayout& layout) const {
  TextStyle style;
  // Font size 40 at canvas scale 0.5 gives 20 pixels.
  style.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * layout.canvasScale)));
  style.bold = bold_;
  style.align = lineAlign(alignment_);
  // Zero stands for no wrapping, so a very narrow rectangle must still give at least 1.
  style.wrapWidth = wrap_ ? std::max(1, static_cast<int>(std::lround(layout.rect.size.x * layout.canvasScale))) : 0;
  return style;
}

void Text::draw(DrawList& list, const RectLayout& layout, const GraphicDraw& how) const {
  if (text_.empty() || !(how.color.a > 0.0f)) return;
  const glm::vec2 axes = layout.toScreen.axisScale();
  // The glyphs already include the canvas scale, so it is divided out: an axis scale of 3 on a
  // canvas scale of 2 leaves 1.5.
  const float scale = axes.x / layout.canvasScale;
  // Written as negations so that a NaN scale also ends here.
  if (!(scale > kMinScale) || !(axes.y > kMinScale * layout.canvasScale)) return;
  TextStyle style = textStyle(layout);
  const glm::vec2 f = anchorFraction(alignment_);
  TextPlacement at;
  at.position = layout.toScreen.point(layout.rect.min + f * layout.rect.size + how.offset);
  at.pivot = {f.x, 1.0f - f.y};  // the text box's pivot counts from its top-left corner
  at.scale = scale;
  at.rotation = layout.toScreen.screenRotation();
  at.color = how.color;
  decorate(style, at, layout, how);
  list.text(text_, style, at);
}

}  // namespace engine
