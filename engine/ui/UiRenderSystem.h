#pragma once

#include <cstddef>

#include "engine/core/System.h"
#include "engine/ui/UiWalk.h"

namespace engine {

class DrawList;
class World;

/// Draws the interface: in the render phase (order 600, after the world's render system at 500
/// has put the scene into the frame's draw list) it appends the overlay items of every active
/// canvas, in drawing order, to that list. The renderer draws overlay items after the world,
/// so the interface lands on top; whoever presents the frame must do so after this system.
///
/// The list is the one given to the constructor or, without one, the world's DrawList service
/// (`world.provide<DrawList>(&list)`). With neither (a headless run) nothing is drawn. The list
/// is only appended to: clearing it between frames is its owner's job. A warm frame allocates
/// nothing here.
class UiRenderSystem final : public System {
 public:
  explicit UiRenderSystem(DrawList* target = nullptr) : target_(target) {}

  int order() const override { return 600; }
  void render(World& world) override;

  /// Appends the interface of `world` to `list` now.
  void draw(const World& world, DrawList& list);
  /// Overlay items appended by the last draw.
  size_t lastItemCount() const { return lastItemCount_; }

 private:
  DrawList* target_;
  UiWalker walker_;
  size_t lastItemCount_ = 0;
};

}  // namespace engine
