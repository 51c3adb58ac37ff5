/*
 * Gives a renderer its materials, built from its own fields at awake when none were set, and swaps
 * them for private copies the first time materials() is called.
 */
#include "engine/graphics/MeshRenderer.h"

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"

namespace engine {

void MeshRenderer::awake() {
  if (shared_.empty()) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->emissive = emissive;
    m->unlit = unlit;
    m->outline = outline;
    m->outlineColor = outlineColor;
    m->castsShadow = castsShadow;
    shared_.push_back(std::move(m));
  }
}

std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
  if (!ownCopies_) {
    for (auto& m : shared_) m = std::make_shared<Material>(*m);
    ownCopies_ = true;
  }
  return shared_;
}

void MeshRenderer::onEnable() { GraphicsSystem::require(world()).add(*this); }
// Looks the system up without require(), which would add one just to leave it.
void MeshRenderer::onDisable() {
  if (GraphicsSystem* g = world().system<GraphicsSystem>()) g->remove(*this);
}

}  // namespace engine
