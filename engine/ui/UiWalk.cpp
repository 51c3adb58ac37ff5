/*
 * Visits interface objects in drawing order and finds the graphic under a point by the same walk.
 * walk() refreshes the cached root canvases if needed, sorts a copy, and descends into each,
 * handing every child a layout derived from its parent's. Since raycastUi() uses this order too,
 * what is drawn on top is also what is hit.
 */
#include "engine/ui/UiWalk.h"

#include "engine/core/GameObject.h"
#include "engine/core/InsertionSort.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiWalker::collect(GameObject& object) {
  if (!object.activeInHierarchy()) return;
  if (Canvas* canvas = object.getComponent<Canvas>()) {
    // A switched-off canvas hides its whole tree; a live one owns it, nested canvases included.
    if (canvas->enabled()) found_.push_back(canvas);
    return;
  }
  for (GameObject* child : object.children()) collect(*child);
}

void UiWalker::descend(GameObject& object, const RectLayout& layout, UiVisitor& visitor) {
  visitor.visit(object, layout);
  for (GameObject* child : object.children()) {
    if (child->activeInHierarchy()) descend(*child, RectTransform::childLayout(layout, *child), visitor);
  }
}

void UiWalker::walk(const World& world, UiVisitor& visitor) {
  // The world is compared as well as the version, because two worlds can have equal version
  // numbers.
  if (world_ != &world || version_ != world.hierarchyVersion()) {
    world_ = &world;
    version_ = world.hierarchyVersion();
    ++searches_;
    found_.clear();
    for (GameObject* root : world.allRoots()) collect(*root);
  }
  // Sorting a copy keeps found_ in hierarchy order; sorted in place, ties would depend on earlier
  // sort orders.
  canvases_.assign(found_.begin(), found_.end());
  insertionSort(canvases_, [](const Canvas* a, const Canvas* b) { return a->sortOrder() < b->sortOrder(); });
  for (Canvas* canvas : canvases_) descend(canvas->gameObject(), canvas->rootLayout(), visitor);
}

namespace {

class RaycastVisitor final : public UiVisitor {
 public:
  explicit RaycastVisitor(glm::vec2 point) : point_(point) {}

  void visit(GameObject& object, const RectLayout& layout) override {
    for (const auto& c : object.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->raycastTarget() || !g->isActiveAndEnabled() || g->destroyQueued()) continue;
      // The inverse is worked out at the first graphic that needs it and reused for the others on
      // the same object.
      if (!inverted_) {
        inverted_ = true;
        invertible_ = layout.toScreen.inverse(back_);
      }
      // A later hit replaces an earlier one, so the last drawn wins. A layout without an inverse,
      // such as one scaled to zero, cannot be hit.
      if (invertible_ && layout.rect.contains(back_.point(point_))) hit = g;
    }
    // The next object has its own layout, so the inverse must not carry over.
    inverted_ = false;
  }

  Graphic* hit = nullptr;

 private:
  glm::vec2 point_;
  Affine2 back_;
  bool inverted_ = false;
  bool invertible_ = false;
};

}  // namespace

Graphic* raycastUi(const World& world, UiWalker& walker, glm::vec2 screenPoint) {
  RaycastVisitor v(screenPoint);
  walker.walk(world, v);
  return v.hit;
}

}  // namespace engine
