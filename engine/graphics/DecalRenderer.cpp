/*
 * Keeps the decal listed while enabled; only enabling may install the graphics system, disabling
 * just looks it up.
 */
#include "engine/graphics/DecalRenderer.h"

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"

namespace engine {

void DecalRenderer::onEnable() { GraphicsSystem::require(world()).add(*this); }
void DecalRenderer::onDisable() {
  if (GraphicsSystem* g = world().system<GraphicsSystem>()) g->remove(*this);
}

}  // namespace engine
