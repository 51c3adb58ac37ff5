/*
 * Collects the interface into a draw list once per frame. render() chooses the list, draw() walks
 * the canvases with the UiWalker, and DrawVisitor has the live graphics of each visited object
 * append their items.
 */
#include "engine/ui/UiRenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Shadow.h"

namespace engine {
namespace {

class DrawVisitor final : public UiVisitor {
 public:
  explicit DrawVisitor(DrawList& list) : list_(list) {}

  void visit(GameObject& object, const RectLayout& layout) override {
    // Every graphic is paired with every active shadow of its object: two graphics and one shadow
    // draw as shadow, graphic, shadow, graphic.
    for (const auto& c : object.components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (!g || !g->isActiveAndEnabled() || g->destroyQueued()) continue;
      const glm::vec4 color = g->drawnColor();
      // Shadows go first so the graphic covers them.
      for (const auto& e : object.components()) {
        const auto* shadow = dynamic_cast<const Shadow*>(e.get());
        if (!shadow || !shadow->isActiveAndEnabled()) continue;
        g->draw(list_, layout, GraphicDraw{shadow->effectDistance(), shadow->shadowColor(color), true});
      }
      g->draw(list_, layout, GraphicDraw{glm::vec2(0.0f), color, false});
    }
  }

 private:
  DrawList& list_;
};

}  // namespace

void UiRenderSystem::render(World& world) {
  DrawList* list = target_ ? target_ : world.service<DrawList>();
  if (!list) {
    // Without this the count of an earlier draw would linger.
    lastItemCount_ = 0;
    return;
  }
  draw(world, *list);
}

void UiRenderSystem::draw(const World& world, DrawList& list) {
  // The list may already hold overlay items, so only the growth is counted: 10 before and 25 after
  // gives 15.
  const size_t before = list.overlay().size();
  DrawVisitor v(list);
  walker_.walk(world, v);
  lastItemCount_ = list.overlay().size() - before;
}

}  // namespace engine
