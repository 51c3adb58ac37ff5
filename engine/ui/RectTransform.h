#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"

namespace engine {

class GameObject;

/// The layout rectangle of an interface object, placed inside its parent's rectangle.
///
/// Layout space is in canvas units with y pointing up, like the anchored positions the screens
/// are authored with. The anchors are fractions of the parent's rectangle; when both anchors are
/// equal the object has a fixed size (sizeDelta), otherwise it stretches with the parent and
/// sizeDelta is added to the span between them. anchoredPosition moves the pivot away from the
/// point of the anchor span that the pivot selects. The object's Transform contributes its local
/// scale (x, y) and its rotation about z, both around the pivot; its local position is not used.
///
/// Nothing is cached: every query lays the chain out from the root canvas down, so a change
/// anywhere above shows at once.
class RectTransform final : public Component {
 public:
  const glm::vec2& anchorMin() const { return anchorMin_; }
  const glm::vec2& anchorMax() const { return anchorMax_; }
  const glm::vec2& pivot() const { return pivot_; }
  const glm::vec2& anchoredPosition() const { return anchoredPosition_; }
  const glm::vec2& sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(glm::vec2 v) { anchorMin_ = v; }
  void setAnchorMax(glm::vec2 v) { anchorMax_ = v; }
  void setAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
  }
  void setPivot(glm::vec2 v) { pivot_ = v; }
  void setAnchoredPosition(glm::vec2 v) { anchoredPosition_ = v; }
  void setSizeDelta(glm::vec2 v) { sizeDelta_ = v; }
  /// The lower-left corner of the rectangle relative to the lower-left anchor (canvas units).
  glm::vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  /// The upper-right corner of the rectangle relative to the upper-right anchor.
  glm::vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
  /// Moves the lower-left corner; the upper-right one stays where it is.
  void setOffsetMin(glm::vec2 v) {
    const glm::vec2 change = v - offsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += change * (glm::vec2(1.0f) - pivot_);
  }
  /// Moves the upper-right corner; the lower-left one stays where it is.
  void setOffsetMax(glm::vec2 v) {
    const glm::vec2 change = v - offsetMax();
    sizeDelta_ += change;
    anchoredPosition_ += change * pivot_;
  }

  /// Where the object is now, laid out from its root canvas.
  RectLayout layout() const;
  /// The rectangle in the object's own layout space (origin at the pivot).
  UiRect rect() const { return layout().rect; }
  /// Screen pixels (y down) covered by the rectangle: its bounding box when rotated.
  UiRect screenRect() const;
  /// Whether a screen point lies on the rectangle (rotation and scale included).
  bool contains(glm::vec2 screenPoint) const;
  /// Moves the object so that its pivot lands on a screen point (changes anchoredPosition only).
  /// No effect when the parent is scaled to nothing.
  void setScreenPosition(glm::vec2 screenPoint);

  /// The layout of `object` now: from its topmost Canvas ancestor (or itself) down; an object
  /// under no canvas is laid out against the whole screen at the canvas scale of the reference.
  static RectLayout layoutOf(const GameObject& object);
  /// The layout of `child` inside its parent's layout. An object without a RectTransform takes
  /// its parent's rectangle unchanged.
  static RectLayout childLayout(const RectLayout& parent, const GameObject& child);

 private:
  friend struct UiFieldAccess;

  /// Where the pivot sits in the parent's layout space.
  glm::vec2 pivotInParent(const UiRect& parentRect) const;

  glm::vec2 anchorMin_{0.5f, 0.5f};
  glm::vec2 anchorMax_{0.5f, 0.5f};
  glm::vec2 pivot_{0.5f, 0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace engine
