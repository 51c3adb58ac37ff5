#include "engine/graphics/LineRenderer.h"

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/input/Path.h"
#include "engine/rope/Rope.h"

namespace engine {

void LineRenderer::worldPoints(std::vector<glm::vec3>& out) const {
  out.clear();
  if (const Rope* r = rope.get()) {
    for (size_t i = 0; i < r->particleCount(); ++i) out.push_back(r->particlePosition(i));
    return;
  }
  if (const Path* p = path.get()) {
    p->worldPoints(out);
    return;
  }
  for (const glm::vec3& p : points) out.push_back(useWorldSpace ? p : transform().transformPoint(p));
}

void LineRenderer::onEnable() { GraphicsSystem::require(world()).add(*this); }
void LineRenderer::onDisable() {
  if (GraphicsSystem* g = world().system<GraphicsSystem>()) g->remove(*this);
}

}  // namespace engine
