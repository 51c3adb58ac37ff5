/*
 * Gathers a line's world points for the frame, from a rope first, else a path, else its own list,
 * and keeps the line registered with the graphics system while it is enabled.
 */
#include "engine/graphics/LineRenderer.h"

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/input/Path.h"
#include "engine/rope/Rope.h"

namespace engine {

void LineRenderer::worldPieces(std::vector<glm::vec3>& out, std::vector<size_t>& pieceEnds) const {
  out.clear();
  pieceEnds.clear();
  if (const Rope* r = rope.get()) {
    const size_t count = r->particleCount();
    if (count == 0) return;
    // Particles [from, to] as one piece; one particle alone draws nothing.
    auto piece = [&](size_t from, size_t to) {
      if (to <= from) return;
      for (size_t i = from; i <= to; ++i) out.push_back(r->particlePosition(i));
      pieceEnds.push_back(out.size());
    };
    // Each torn element closes the piece at its own particle and the next piece starts one
    // particle later: with six particles and element 2 torn, the pieces are 0 to 2 and 3 to 5, and
    // pieceEnds becomes 3, 6.
    size_t first = 0;
    const auto elements = r->simulation()->elements();
    for (size_t e = 0; e < elements.size() && e + 1 < count; ++e) {
      if (!elements[e].torn) continue;
      piece(first, e);
      first = e + 1;
    }
    piece(first, count - 1);
    return;
  }
  if (const Path* track = path.get()) {
    track->worldPoints(out);
  } else {
    for (const glm::vec3& p : points) out.push_back(useWorldSpace ? p : transform().transformPoint(p));
  }
  pieceEnds.push_back(out.size());
}

void LineRenderer::onEnable() { GraphicsSystem::require(world()).add(*this); }
void LineRenderer::onDisable() {
  if (GraphicsSystem* g = world().system<GraphicsSystem>()) g->remove(*this);
}

}  // namespace engine
