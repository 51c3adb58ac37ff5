/*
 * Splits the rope into runs of particles that are still joined and writes each run to a line
 * renderer in world space. The object's own LineRenderer takes the first run; lateUpdate adds
 * child lines when tears make more, and keeps them for later frames.
 */
#include "game/mechanics/RopeView.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/rope/Rope.h"

void RopeView::awake() {
  PGBehaviour::awake();
  _rope = engine::Ref<engine::Rope>(gameObject().getComponent<engine::Rope>());
  if (auto* line = gameObject().getComponent<engine::LineRenderer>()) {
    line->rope.reset();  // the pieces are written here, in world space
    line->useWorldSpace = true;
    _lines.emplace_back(line);
  }
}

void RopeView::lateUpdate() {
  const engine::Rope* rope = _rope.get();
  if (!rope || _lines.empty() || !_lines.front() || !rope->simulation()) return;
  const auto elements = rope->simulation()->elements();
  const size_t count = rope->particleCount();
  size_t piece = 0;
  size_t first = 0;
  // Pieces run between torn elements (element e joins particles e and e + 1); one particle alone
  // draws nothing.
  auto draw = [&](size_t from, size_t to) {
    if (to <= from) return;
    if (piece == _lines.size()) {
      engine::GameObject& o = world().createObject(gameObject().name() + " piece " + std::to_string(piece), &gameObject());
      auto& line = o.addComponent<engine::LineRenderer>();
      line.useWorldSpace = true;
      line.width = _lines.front()->width;
      line.color = _lines.front()->color;
      line.outlineWidth = _lines.front()->outlineWidth;
      line.outlineColor = _lines.front()->outlineColor;
      _lines.emplace_back(&line);
    }
    engine::LineRenderer* line = _lines[piece++].get();
    if (!line) return;
    line->points.clear();
    for (size_t i = from; i <= to; ++i) line->points.push_back(rope->particlePosition(i));
  };
  // With 10 particles and element 4 torn, this draws 0 to 4 and the call after the loop draws 5 to
  // 9. If element 0 is torn, particle 0 is skipped and the next piece takes the first line.
  for (size_t e = 0; e < elements.size(); ++e) {
    if (!elements[e].torn) continue;
    draw(first, e);
    first = e + 1;
  }
  if (count > 0) draw(first, count - 1);
  // Lines left from a frame with more pieces are emptied, or they would keep showing old points.
  for (size_t i = piece; i < _lines.size(); ++i) {
    if (_lines[i]) _lines[i]->points.clear();
  }
}
