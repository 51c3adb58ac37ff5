/*
 * Checks that a settled interface can be driven and drawn without touching the heap. The test
 * builds two canvases, then replays a short loop of finger events through input, event routing,
 * grid layout and drawing. The first rounds run uncounted, so that whatever grows on first use has
 * reached its size; the rounds after them are measured, and the click counter shows that they did
 * real work.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "UiFixture.h"
#include "engine/render/DrawList.h"
#include "engine/ui/AdvancedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRenderSystem.h"

namespace engine::test {
namespace {

using UiFrameAllocationTest = UiFixture;

// A screen like the game's: a panel with buttons (image, shadow, label), an outlined title, a
// grid of level cells and a toggle, on two canvases; a finger hovering, pressing and clicking.
TEST_F(UiFrameAllocationTest, AWarmFrameOfTheInterfaceAllocatesNothing) {
  GameObject& root = canvas("Screens", 0);
  GameObject& overlay = canvas("Overlay", 1);
  GameObject& panel = box(root, "Panel", {0, 0}, {1000, 1600});
  panel.addComponent<Image>().setCornerRadius(40);
  panel.addComponent<Shadow>();
  GameObject& title = box(panel, "Title", {0, 650}, {900, 200});
  auto& titleText = title.addComponent<AdvancedText>();
  titleText.setText("Level 3");
  int clicks = 0;
  for (int i = 0; i < 6; ++i) {
    GameObject& b = box(panel, "Button" + std::to_string(i), {0, 400.0f - 150.0f * static_cast<float>(i)}, {600, 120});
    b.addComponent<Image>();
    b.addComponent<Shadow>();
    b.addComponent<Button>().onClick().addListener([&clicks] { ++clicks; });
    box(b, "Label", {0, 0}, {600, 120}).addComponent<Text>().setText("Button " + std::to_string(i));
  }
  GameObject& grid = box(overlay, "Grid", {0, -1000}, {1000, 400});
  auto& layout = grid.addComponent<GridLayoutGroup>();
  layout.setConstraint(GridConstraint::FixedColumnCount);
  layout.setConstraintCount(4);
  for (int i = 0; i < 8; ++i) box(grid, "Cell", {0, 0}, {1, 1}).addComponent<Image>();
  GameObject& sound = box(overlay, "Sound", {500, 1200}, {120, 120});
  sound.addComponent<Image>();
  sound.addComponent<Toggle>();

  DrawList list;
  UiRenderSystem ui;
  // One cycle of finger activity: hover, press, slide, release (a click), and a toggle tap.
  const PointerEvent cycle[] = {
      {PointerEventType::Move, 0, at({0, 400})},   {PointerEventType::Down, 0, at({0, 400})},
      {PointerEventType::Move, 0, at({20, 410})},  {PointerEventType::Up, 0, at({20, 410})},
      {PointerEventType::Down, 0, at({500, 1200})}, {PointerEventType::Up, 0, at({500, 1200})},
      {PointerEventType::Move, 0, at({0, -1000})},
  };
  // Runs the stages by hand instead of through world.runFrame, so only these are measured. Their
  // order follows the data: the pushed event is taken in by input, routed by events, and the grid
  // is laid out before it is drawn.
  auto frame = [&](int i) {
    input->push(cycle[static_cast<size_t>(i) % std::size(cycle)]);
    input->beginFrame(world);
    events->beginFrame(world);
    layout.layout();
    list.clear();
    ui.draw(world, list);
  };
  // These 28 frames are four full cycles of the seven events and the 70 measured ones are ten
  // more. Both runs end on the same event, so the item counts compare like with like.
  for (int i = 0; i < 28; ++i) frame(i);

  const size_t items = list.overlay().size();
  const int clicksBefore = clicks;
  const uint64_t before = allocationCount();
  for (int i = 28; i < 98; ++i) frame(i);
  EXPECT_EQ(allocationCount() - before, 0u);
  EXPECT_GT(clicks, clicksBefore) << "the measured frames did route clicks";
  EXPECT_EQ(list.overlay().size(), items);
  // The scene alone holds 30 graphics and shadows: panel 2, title 1, six buttons with 3 each,
  // eight cells and the toggle's image.
  EXPECT_GE(items, 30u);
}

}  // namespace
}  // namespace engine::test
