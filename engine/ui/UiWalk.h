#pragma once

#include <vector>

#include "engine/ui/RectLayout.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class World;

/// Receives the interface objects of a world in drawing order.
class UiVisitor {
 public:
  virtual ~UiVisitor() = default;
  /// An active object inside a canvas (the canvas's own object first), with its layout.
  virtual void visit(GameObject& object, const RectLayout& layout) = 0;
};

/// Walks the interface in drawing order: root canvases (active, enabled, with no Canvas above
/// them) by ascending sortOrder, ties in hierarchy order; inside each, objects in hierarchy
/// pre-order, so a parent comes before its children and a later sibling after an earlier one
/// (it is drawn on top of it). Inactive objects and their children are skipped. Keeps its
/// scratch storage between walks, so a warm walk allocates nothing.
class UiWalker {
 public:
  void walk(const World& world, UiVisitor& visitor);

 private:
  void collect(GameObject& object);
  void descend(GameObject& object, const RectLayout& layout, UiVisitor& visitor);

  std::vector<Canvas*> canvases_;
};

/// The graphic drawn last (the topmost) among those under a screen point that take the pointer:
/// raycast targets, enabled, on active objects. nullptr when there is none.
Graphic* raycastUi(const World& world, UiWalker& walker, glm::vec2 screenPoint);

}  // namespace engine
