/*
 * Checks where a grid layout group puts its children, in screen pixels. The tests share a scene
 * whose cells start with a wrong place and size, then run the layout directly or through step(),
 * and compare the resulting rectangles with hand-computed corners. One test also asks for the
 * grid's column and row counts without laying anything out.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/GridLayoutGroup.h"

namespace engine::test {
namespace {

using GridLayoutTest = UiFixture;

// The grid's rectangle is 500 x 400 canvas units centred on the screen: its top-left corner is
// at screen (374, 1144).
struct GridScene {
  GameObject* grid = nullptr;
  GridLayoutGroup* group = nullptr;
  std::vector<GameObject*> cells;
};

// Cells repeat every 100 + 10 units across and every 50 + 20 down. The padding moves the first
// corner from (374, 1144) to (379, 1151).
GridScene buildGrid(UiFixture& t, int cellCount) {
  GridScene s;
  GameObject& root = t.canvas();
  s.grid = &t.box(root, "Grid", {0, 0}, {500, 400});
  s.group = &s.grid->addComponent<GridLayoutGroup>();
  s.group->setCellSize({100, 50});
  s.group->setSpacing({10, 20});
  s.group->setPadding({5, 0, 7, 0});
  for (int i = 0; i < cellCount; ++i) {
    // The far-off position and 1 x 1 size ensure that a cell the layout skipped cannot pass.
    GameObject& c = t.box(*s.grid, "Cell" + std::to_string(i), {999, 999}, {1, 1});
    s.cells.push_back(&c);
  }
  return s;
}

glm::vec2 topLeft(GameObject* o) { return o->getComponent<RectTransform>()->screenRect().min; }

TEST_F(GridLayoutTest, FixedColumnsFillRowByRowFromTheTopLeft) {
  GridScene s = buildGrid(*this, 5);
  s.group->setConstraint(GridConstraint::FixedColumnCount);
  s.group->setConstraintCount(2);
  s.cells[1]->getComponent<RectTransform>()->setPivot({0, 0});  // pivots are kept, positions still match
  s.group->layout();
  // Cell 3 is in column 1, row 1: 379 + 110 = 489 and 1151 + 70 = 1221.
  const glm::vec2 expected[] = {{379, 1151}, {489, 1151}, {379, 1221}, {489, 1221}, {379, 1291}};
  for (size_t i = 0; i < s.cells.size(); ++i) {
    EXPECT_EQ(topLeft(s.cells[i]), expected[i]) << "cell " << i;
    EXPECT_EQ(s.cells[i]->getComponent<RectTransform>()->screenRect().size, glm::vec2(100, 50));
  }
}

TEST_F(GridLayoutTest, InactiveChildrenLeaveNoGapAndLayoutRunsEachFrame) {
  GridScene s = buildGrid(*this, 4);
  s.group->setConstraint(GridConstraint::FixedColumnCount);
  s.group->setConstraintCount(3);
  step();
  // With three columns, the fourth cell starts the second row.
  EXPECT_EQ(topLeft(s.cells[3]), glm::vec2(379, 1221));
  s.cells[1]->setActive(false);
  step();
  EXPECT_EQ(topLeft(s.cells[2]), glm::vec2(489, 1151)) << "moved into the switched-off cell's place";
  EXPECT_EQ(topLeft(s.cells[3]), glm::vec2(599, 1151));
}

TEST_F(GridLayoutTest, ColumnCountAndAlignment) {
  GridScene s = buildGrid(*this, 7);
  struct Case {
    GridConstraint constraint;
    int count;
    glm::ivec2 grid;
  };
  // Flexible: (500 - 5 + 10) / 110 = 4 columns fit.
  const Case cases[] = {{GridConstraint::Flexible, 0, {4, 2}},
                        {GridConstraint::FixedColumnCount, 3, {3, 3}},
                        {GridConstraint::FixedRowCount, 2, {4, 2}},
                        {GridConstraint::FixedRowCount, 3, {3, 3}}};
  // Seven cells round up: 3 columns need 3 rows, and 2 rows need 4 columns.
  for (const Case& c : cases) {
    s.group->setConstraint(c.constraint);
    s.group->setConstraintCount(c.count);
    EXPECT_EQ(s.group->gridSize(7), c.grid) << static_cast<int>(c.constraint) << " " << c.count;
  }

  // Centred: 4 columns need 430 of the 495 free units, 2 rows 120 of 393.
  s.group->setConstraint(GridConstraint::Flexible);
  // Half the spare room goes before the cells: (495 - 430) / 2 = 32.5 and (393 - 120) / 2 = 136.5.
  s.group->setChildAlignment(TextAnchor::MiddleCenter);
  s.group->layout();
  EXPECT_EQ(topLeft(s.cells[0]), glm::vec2(374 + 5 + 32.5f, 1144 + 7 + 136.5f));
}

}  // namespace
}  // namespace engine::test
