#pragma once

#include <cstdint>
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
/// (it is drawn on top of it). Inactive objects and their children are skipped. The root
/// canvases are looked for again only when the world's hierarchy changed (World::hierarchyVersion);
/// their order is sorted afresh on every walk. Keeps its storage between walks, so a warm walk
/// allocates nothing.
class UiWalker {
 public:
  /// Room for the canvases of a game and its overlays, so that a walk allocates nothing.
  UiWalker() {
    found_.reserve(16);
    canvases_.reserve(16);
  }
  void walk(const World& world, UiVisitor& visitor);
  /// The root canvases in drawing order, as the last walk found them.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  /// How many times the tree was searched for canvases (each hierarchy change, at most once).
  uint64_t searches() const { return searches_; }

 private:
  void collect(GameObject& object);
  void descend(GameObject& object, const RectLayout& layout, UiVisitor& visitor);

  std::vector<Canvas*> found_;     ///< root canvases in hierarchy order
  std::vector<Canvas*> canvases_;  ///< the same in drawing order
  const World* world_ = nullptr;
  uint64_t version_ = 0;
  uint64_t searches_ = 0;
};

/// The graphic drawn last (the topmost) among those under a screen point that take the pointer:
/// raycast targets, enabled, on active objects. nullptr when there is none.
Graphic* raycastUi(const World& world, UiWalker& walker, glm::vec2 screenPoint);

}  // namespace engine
