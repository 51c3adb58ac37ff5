#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiTweens.h"

namespace engine {

class DrawList;
class RectTransform;

/// How one copy of a graphic is drawn: the graphic itself, or a drop shadow of it.
struct GraphicDraw {
  /// Shift in the graphic's own layout space (canvas units, y up).
  glm::vec2 offset{0.0f};
  /// The colour it is drawn in: its own colour times its tint, or the shadow's colour.
  glm::vec4 color{1.0f};
  /// A shadow draws every part of the graphic (a text's outline too) in `color`.
  bool shadow = false;
};

/// Something an interface object shows on its rectangle: an image, a raw texture or a text.
/// A graphic is also what the pointer hits: when `raycastTarget` is on, the event system finds it
/// under a finger (even when it is fully transparent).
class Graphic : public Component {
 public:
  /// The graphic's own colour (RGBA, straight alpha).
  const glm::vec4& color() const { return color_; }
  void setColor(const glm::vec4& c) { color_ = c; }
  float alpha() const { return color_.a; }
  void setAlpha(float a) { color_.a = a; }

  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

  /// A multiplier applied when drawing, set by a button or toggle for its state (normal,
  /// pressed, ...); the graphic's own colour is kept, so game code reading color() never sees it.
  const glm::vec4& tintColor() const { return tint_; }
  void setTintColor(const glm::vec4& c) { tint_ = c; }
  /// What is drawn: own colour times tint.
  glm::vec4 drawnColor() const { return color_ * tint_; }

  RectTransform* rectTransform() const;

  /// Appends this graphic to the overlay at `layout` (the object's layout this frame).
  virtual void draw(DrawList& list, const RectLayout& layout, const GraphicDraw& how) const = 0;

 protected:
  explicit Graphic(glm::vec4 color) : color_(color) {}

 private:
  friend struct UiFieldAccess;

  glm::vec4 color_;
  glm::vec4 tint_{1.0f};
  bool raycastTarget_ = true;
};

/// A rectangle on the screen, as the overlay draws it, for a layout moved by `offset` (layout units).
struct ScreenBox {
  glm::vec2 center{0.0f};
  glm::vec2 size{0.0f};
  float rotation = 0.0f;
  /// Screen pixels per layout unit along the box's own x axis (canvas scale times object scale).
  float pixelsPerUnit = 1.0f;
};
ScreenBox screenBox(const RectLayout& layout, glm::vec2 offset);

}  // namespace engine
