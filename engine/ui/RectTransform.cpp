/*
 * Computes where an object lies by collecting its ancestors up to the topmost canvas, then
 * applying childLayout() from there back down. The instance queries and setScreenPosition() all
 * start from layoutOf(), so each call repeats that walk.
 */
#include "engine/ui/RectTransform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

constexpr int kMaxDepth = 256;

// The object's z rotation and (x, y) scale, as the layout uses them.
glm::mat2 localLinear(const Transform& t) {
  // The angle is read from where the rotation takes the x axis, projected on the xy plane.
  const glm::vec3 xAxis = t.localRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
  const float angle = std::atan2(xAxis.y, xAxis.x);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const glm::vec3& scale = t.localScale();
  return glm::mat2(c * scale.x, s * scale.x, -s * scale.y, c * scale.y);
}

}  // namespace

// Along x, a parent from -200 to 200, anchors 0 and 1, pivot 0.25 and anchoredPosition 10 give
// -200 + 400 * 0.25 + 10 = -90.
glm::vec2 RectTransform::pivotInParent(const UiRect& parentRect) const {
  const glm::vec2 lo = parentRect.min + anchorMin_ * parentRect.size;
  const glm::vec2 hi = parentRect.min + anchorMax_ * parentRect.size;
  return lo + (hi - lo) * pivot_ + anchoredPosition_;
}

RectLayout RectTransform::childLayout(const RectLayout& parent, const GameObject& child) {
  const RectTransform* rt = child.getComponent<RectTransform>();
  if (!rt) return parent;
  const glm::vec2 span = (rt->anchorMax_ - rt->anchorMin_) * parent.rect.size;
  const glm::vec2 size = span + rt->sizeDelta_;
  RectLayout l;
  l.canvasScale = parent.canvasScale;
  // Starting the rectangle at minus pivot times size puts the origin on the pivot, so the rotation
  // and scale below act around it.
  l.rect = UiRect{-rt->pivot_ * size, size};
  const Affine2 local{localLinear(child.transform()), rt->pivotInParent(parent.rect)};
  l.toScreen = parent.toScreen * local;
  return l;
}

RectLayout RectTransform::layoutOf(const GameObject& object) {
  // The chain from the object up to its root; the topmost canvas in it is where layout starts.
  const GameObject* chain[kMaxDepth];
  int n = 0;
  int root = -1;
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (n == kMaxDepth) {
      Log::error("[ui] '" + object.name() + "' is nested deeper than " + std::to_string(kMaxDepth) +
                 " objects; laid out from there");
      break;
    }
    // Each canvas found higher up replaces the one before, so a nested canvas is laid out as an
    // ordinary child.
    if (o->getComponent<Canvas>()) root = n;
    chain[n++] = o;
  }
  RectLayout l;
  int next = n - 1;
  if (root >= 0) {
    l = chain[root]->getComponent<Canvas>()->rootLayout();
    // The canvas supplies its own layout, so children start one below it; when the object is that
    // canvas, the loop does not run.
    next = root - 1;
  } else {
    l = Canvas::defaultLayout(object.world());
  }
  for (int i = next; i >= 0; --i) l = childLayout(l, *chain[i]);
  return l;
}

RectLayout RectTransform::layout() const { return layoutOf(gameObject()); }

UiRect RectTransform::screenRect() const {
  const RectLayout l = layout();
  const glm::vec2 lo = l.rect.min;
  const glm::vec2 hi = l.rect.max();
  // All four corners are needed: rotation can make any of them extreme, and the flip to y down
  // swaps top and bottom.
  const glm::vec2 corners[4] = {l.toScreen.point(lo), l.toScreen.point({hi.x, lo.y}), l.toScreen.point(hi),
                                l.toScreen.point({lo.x, hi.y})};
  glm::vec2 a = corners[0];
  glm::vec2 b = corners[0];
  for (const glm::vec2& c : corners) {
    a = glm::min(a, c);
    b = glm::max(b, c);
  }
  return UiRect{a, b - a};
}

bool RectTransform::contains(glm::vec2 screenPoint) const {
  const RectLayout l = layout();
  Affine2 back;
  // A layout scaled to nothing has no inverse and contains no point.
  return l.toScreen.inverse(back) && l.rect.contains(back.point(screenPoint));
}

void RectTransform::setScreenPosition(glm::vec2 screenPoint) {
  const GameObject* parent = gameObject().parent();
  const RectLayout p = parent ? layoutOf(*parent) : Canvas::defaultLayout(world());
  Affine2 back;
  if (!p.toScreen.inverse(back)) return;
  const glm::vec2 target = back.point(screenPoint);
  // pivotInParent() already includes the current anchoredPosition, so the difference is added to
  // it, not assigned.
  anchoredPosition_ += target - pivotInParent(p.rect);
}

}  // namespace engine
