#pragma once

#include <string>

#include "engine/render/TextStyle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

struct TextPlacement;

/// A label: one font size, one colour, placed in its rectangle by `alignment`. Long lines wrap
/// at the rectangle's width unless wrapping is off.
///
/// The text is rasterized by the renderer's text cache at the font size times the canvas
/// scale; the object's own scale (a punch, a show/hide animation) and rotation are applied to
/// the rasterized text, so animating them never rasterizes it again. Changing the string, the
/// size, the boldness, the alignment or (when wrapping) the rectangle's width does.
class Text : public Graphic {
 public:
  Text();
  ~Text() override;

  const std::string& text() const { return text_; }
  /// Keeps the room of the text it replaces: a text that changes in play allocates only to grow.
  void setText(std::string_view text) { text_.assign(text); }
  /// Room for texts of up to `size` bytes, made now so that setting one later does not allocate.
  void reserve(size_t size) { text_.reserve(size); }
  /// Size in canvas units (the height of a line of the font).
  int fontSize() const { return fontSize_; }
  void setFontSize(int size) { fontSize_ = size; }
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor a) { alignment_ = a; }
  bool bold() const { return bold_; }
  void setBold(bool b) { bold_ = b; }
  bool wrap() const { return wrap_; }
  void setWrap(bool w) { wrap_ = w; }

  /// The style the text cache is asked for at `canvasScale` pixels per canvas unit.
  TextStyle textStyle(const RectLayout& layout) const;

  void draw(DrawList& list, const RectLayout& layout, const GraphicDraw& how) const override;

 protected:
  /// Lets a variant add to the style and the placement (an outline and its colour).
  virtual void decorate(TextStyle& style, TextPlacement& placement, const RectLayout& layout,
                        const GraphicDraw& how) const {}

 private:
  friend struct UiFieldAccess;

  std::string text_;
  int fontSize_ = 40;
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
  bool bold_ = false;
  bool wrap_ = true;
};

}  // namespace engine
