/*
 * Arranges children in a grid by writing the anchors, size and position of their RectTransforms.
 * layout() counts the children that take part, gets columns and rows from gridSize(), then places
 * them in child order; both passes use the same laidOut() test, so the index matches the count.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

bool laidOut(const GameObject& child) { return child.activeSelf() && child.getComponent<RectTransform>(); }

}  // namespace

glm::ivec2 GridLayoutGroup::gridSize(int count) const {
  count = std::max(count, 1);
  const int fixed = std::max(constraintCount_, 1);
  switch (constraint_) {
    case GridConstraint::FixedColumnCount: return {fixed, (count + fixed - 1) / fixed};
    case GridConstraint::FixedRowCount: {
      const int columns = (count + fixed - 1) / fixed;
      // Filling row by row can need fewer rows than the constraint asks: 5 cells with 4 rows give
      // 2 columns, which fill only 3 rows.
      return {columns, (count + columns - 1) / columns};
    }
    case GridConstraint::Flexible: break;
  }
  const RectTransform* own = gameObject().getComponent<RectTransform>();
  const float width = own ? own->rect().size.x - padding_.x - padding_.y : cellSize_.x;
  // The last column has no spacing after it, so spacing is added to the width before dividing:
  // width 320, cell 100 and spacing 10 give 330 / 110 = 3 columns.
  const float step = cellSize_.x + spacing_.x;
  // A cell that fits up to rounding still counts: widths are often exact multiples.
  const int fit = step > 0.0f ? static_cast<int>(std::floor((width + spacing_.x + 1e-3f) / step)) : count;
  // At least one column remains even when a cell is wider than the area.
  const int columns = std::clamp(fit, 1, count);
  return {columns, (count + columns - 1) / columns};
}

void GridLayoutGroup::layout() {
  RectTransform* own = gameObject().getComponent<RectTransform>();
  if (!own) return;
  int count = 0;
  for (const GameObject* c : gameObject().children()) count += laidOut(*c) ? 1 : 0;
  if (count == 0) return;

  const glm::ivec2 grid = gridSize(count);
  // A first row that is not full counts only its real cells, so alignment places the visible block
  // and not the empty columns.
  const glm::ivec2 used(std::min(grid.x, count), grid.y);
  const glm::vec2 required = glm::vec2(used) * cellSize_ + glm::vec2(used - 1) * spacing_;
  const UiRect area = own->rect();
  const glm::vec2 available(area.size.x - padding_.x - padding_.y, area.size.y - padding_.z - padding_.w);
  const glm::vec2 f = anchorFraction(childAlignment_);
  // Offsets from the top-left corner, x to the right and y downwards.
  const glm::vec2 start(padding_.x + (available.x - required.x) * f.x, padding_.z + (available.y - required.y) * (1.0f - f.y));

  int index = 0;
  for (GameObject* c : gameObject().children()) {
    if (!laidOut(*c)) continue;
    RectTransform* rt = c->getComponent<RectTransform>();
    const glm::vec2 cell(static_cast<float>(index % grid.x), static_cast<float>(index / grid.x));
    const glm::vec2 topLeft = start + cell * (cellSize_ + spacing_);
    rt->setAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    rt->setSizeDelta(cellSize_);
    // Converts the cell's top-left, measured downwards, to a pivot position with y up: with 100 by
    // 100 cells, a centred pivot and no spacing, a top-left of (100, 0) becomes (150, -50).
    rt->setAnchoredPosition({topLeft.x + rt->pivot().x * cellSize_.x, -(topLeft.y + (1.0f - rt->pivot().y) * cellSize_.y)});
    ++index;
  }
}

}  // namespace engine
