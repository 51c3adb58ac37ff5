#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

/// How a grid decides its number of columns.
enum class GridConstraint {
  /// As many columns as fit the width.
  Flexible,
  /// constraintCount columns; rows as needed.
  FixedColumnCount,
  /// constraintCount rows; columns as needed.
  FixedRowCount,
};

/// Lays the active children with a RectTransform out in a grid of equal cells, row by row from
/// the top-left, inside the padding of its own rectangle; the block of cells sits in the free
/// space by childAlignment. Each child is anchored to the top-left corner, sized to the cell and
/// keeps its pivot.
///
/// Layout runs when the group is enabled and every frame after the behaviours' late updates,
/// so children added, removed or switched on and off during a frame are in place when it draws.
class GridLayoutGroup final : public Behaviour {
 public:
  glm::vec2 cellSize() const { return cellSize_; }
  void setCellSize(glm::vec2 s) { cellSize_ = s; }
  glm::vec2 spacing() const { return spacing_; }
  void setSpacing(glm::vec2 s) { spacing_ = s; }
  /// (left, right, top, bottom) in canvas units.
  const glm::vec4& padding() const { return padding_; }
  void setPadding(const glm::vec4& p) { padding_ = p; }
  GridConstraint constraint() const { return constraint_; }
  void setConstraint(GridConstraint c) { constraint_ = c; }
  int constraintCount() const { return constraintCount_; }
  void setConstraintCount(int n) { constraintCount_ = n; }
  TextAnchor childAlignment() const { return childAlignment_; }
  void setChildAlignment(TextAnchor a) { childAlignment_ = a; }

  /// Places the children now.
  void layout();
  /// Columns and rows the grid uses for `count` cells.
  glm::ivec2 gridSize(int count) const;

 protected:
  void onEnable() override { layout(); }
  void lateUpdate() override { layout(); }

 private:
  friend struct UiFieldAccess;

  glm::vec2 cellSize_{100.0f, 100.0f};
  glm::vec2 spacing_{0.0f};
  glm::vec4 padding_{0.0f};
  GridConstraint constraint_ = GridConstraint::Flexible;
  int constraintCount_ = 2;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

}  // namespace engine
