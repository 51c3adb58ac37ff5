/*
 * Checks the four edge setters by laying out a child rectangle inside a 400 x 200 panel and
 * measuring its edges. A test sets anchors, pivot, position and size, calls setters, then reads
 * the resulting screen rectangles back relative to the panel. This way the checks cover the
 * visible result of a setter and not just the fields it writes.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "utils/PgRectTransformExtensions.h"

namespace {

using X = PgRectTransformExtensions;

/// Distances of a rectangle's edges from its parent's lower-left corner, in canvas units (y up).
struct Edges {
  // The tables below fill this by position, so the order left, bottom, right, top must not change.
  float left, bottom, right, top;
};

// One layout with its measured edges, then one setter call and the edges it must produce.
// sizeDelta is added to the span between the anchors: with anchors 400 apart and -20, the width is
// 380.
struct RectCase {
  const char* what;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Edges before;
  void (*set)(engine::RectTransform&, float);
  float value;
  Edges after;
};

/// A 400 x 200 panel on a canvas of the reference size (one pixel per canvas unit), with one child
/// rectangle whose edges are read back from the layout.
class PgRectTransformExtensionsTest : public ::testing::Test {
 protected:
  // Builds the chain from the canvas down, since each object needs its parent at creation. The
  // world owns the objects; the two pointers kept here are valid only while it lives.
  PgRectTransformExtensionsTest() {
    engine::GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::RectTransform>();
    canvas.addComponent<engine::Canvas>();
    panel = &world.createObject("Panel", &canvas);
    panel->addComponent<engine::RectTransform>().setSizeDelta({400, 200});
    engine::GameObject& child = world.createObject("Child", panel);
    rect = &child.addComponent<engine::RectTransform>();
  }

  Edges edges() const {
    // Measuring against the panel makes its place on the screen irrelevant. If the panel spans
    // screen y 100..300 and the child 175..225, the bottom is 300 - 225 = 75 and the top 300 - 175
    // = 125.
    const engine::UiRect p = panel->getComponent<engine::RectTransform>()->screenRect();
    const engine::UiRect r = rect->screenRect();
    // Screen y points down: the bottom edge is the larger y.
    return {r.min.x - p.min.x, p.max().y - r.max().y, r.max().x - p.min.x, p.max().y - r.min.y};
  }

  void expectEdges(const Edges& expected, const std::string& what) const {
    const Edges e = edges();
    EXPECT_NEAR(e.left, expected.left, 1e-3f) << what << ", left";
    EXPECT_NEAR(e.bottom, expected.bottom, 1e-3f) << what << ", bottom";
    EXPECT_NEAR(e.right, expected.right, 1e-3f) << what << ", right";
    EXPECT_NEAR(e.top, expected.top, 1e-3f) << what << ", top";
  }

  engine::World world;
  engine::GameObject* panel = nullptr;
  engine::RectTransform* rect = nullptr;
};

TEST_F(PgRectTransformExtensionsTest, EachSetterMovesOneEdgeFromItsAnchor) {
  // The left and bottom edges sit `value` inside the lower-left anchor; the right and top edges
  // `value` inside the upper-right anchor. The opposite edge and the other axis stay.
  const glm::vec2 centre{.5f, .5f};
  // In the stretched rows the pivot sits at (0 + 5, 200 - 5) and the size is 380 x 180, which
  // gives the edges 5, 15, 385 and 195.
  const glm::vec2 topLeft{0, 1};
  // In the strip rows both anchors lie on the panel's bottom edge. The pivot is at (400, 0) and
  // the size is 400 - 40 by 30, so the edges are 40, 0, 400 and 30.
  const glm::vec2 bottomRight{1, 0};
  // Centre anchors meet at (200, 100). SetLeft with -20 puts the left edge at 200 - 20 = 180,
  // while SetRight with 30 counts inwards from the right, 200 - 30 = 170.
  const RectCase cases[] = {
      {"fixed size at the centre: left", centre, centre, centre, {0, 0}, {100, 50},
       {150, 75, 250, 125}, X::SetLeft, -20, {180, 75, 250, 125}},
      {"fixed size at the centre: right", centre, centre, centre, {0, 0}, {100, 50},
       {150, 75, 250, 125}, X::SetRight, 30, {150, 75, 170, 125}},
      {"fixed size at the centre: bottom below its anchor", centre, centre, centre, {0, 0}, {100, 50},
       {150, 75, 250, 125}, X::SetBottom, -10, {150, 90, 250, 125}},
      {"stretched, pivot top-left: left", {0, 0}, {1, 1}, topLeft, {5, -5}, {-20, -20},
       {5, 15, 385, 195}, X::SetLeft, 10, {10, 15, 385, 195}},
      {"stretched, pivot top-left: bottom", {0, 0}, {1, 1}, topLeft, {5, -5}, {-20, -20},
       {5, 15, 385, 195}, X::SetBottom, 10, {5, 10, 385, 195}},
      {"stretched, pivot top-left: right", {0, 0}, {1, 1}, topLeft, {5, -5}, {-20, -20},
       {5, 15, 385, 195}, X::SetRight, 10, {5, 15, 390, 195}},
      {"stretched, pivot top-left: top", {0, 0}, {1, 1}, topLeft, {5, -5}, {-20, -20},
       {5, 15, 385, 195}, X::SetTop, 10, {5, 15, 385, 190}},
      {"bottom strip, pivot bottom-right: top above its anchor", {0, 0}, {1, 0}, bottomRight, {0, 0}, {-40, 30},
       {40, 0, 400, 30}, X::SetTop, -50, {40, 0, 400, 50}},
      {"bottom strip, pivot bottom-right: right", {0, 0}, {1, 0}, bottomRight, {0, 0}, {-40, 30},
       {40, 0, 400, 30}, X::SetRight, 25, {40, 0, 375, 30}},
      {"bottom strip, pivot bottom-right: left", {0, 0}, {1, 0}, bottomRight, {0, 0}, {-40, 30},
       {40, 0, 400, 30}, X::SetLeft, 0, {0, 0, 400, 30}},
  };
  for (const RectCase& c : cases) {
    // The rows share one rectangle, so each sets all its layout values again; otherwise the
    // previous setter's changes would leak in.
    rect->setAnchors(c.anchorMin, c.anchorMax);
    rect->setPivot(c.pivot);
    rect->setAnchoredPosition(c.anchoredPosition);
    rect->setSizeDelta(c.sizeDelta);
    // Confirms the starting layout first, so a wrong row or layout is not mistaken for a failing
    // setter.
    expectEdges(c.before, std::string(c.what) + " (before)");
    c.set(*rect, c.value);
    expectEdges(c.after, c.what);
    // A setter may change position and size only. Moving the anchors or pivot could give the same
    // edges now but other ones once the panel is resized.
    EXPECT_EQ(rect->anchorMin(), c.anchorMin) << c.what;
    EXPECT_EQ(rect->anchorMax(), c.anchorMax) << c.what;
    EXPECT_EQ(rect->pivot(), c.pivot) << c.what;
  }
}

TEST_F(PgRectTransformExtensionsTest, OffsetsReadBackWhatWasSet) {
  // Uneven anchors and an off-centre pivot make mixed-up axes or an ignored pivot show. On the
  // panel they lie at .2 * 400 = 80, .7 * 400 = 280, .1 * 200 = 20 and .9 * 200 = 180.
  rect->setAnchors({.2f, .1f}, {.7f, .9f});
  rect->setPivot({.3f, .8f});
  rect->setAnchoredPosition({12, -7});
  rect->setSizeDelta({-30, 44});
  // All four run before anything is read, so a setter that disturbs an edge set earlier is caught.
  X::SetLeft(*rect, 11);
  X::SetBottom(*rect, -13);
  X::SetRight(*rect, 17);
  X::SetTop(*rect, -19);
  EXPECT_NEAR(rect->offsetMin().x, 11, 1e-4f);
  EXPECT_NEAR(rect->offsetMin().y, -13, 1e-4f);
  // offsetMax is measured up and right from the upper-right anchor, whereas the setters count
  // inwards, so 17 reads back as -17 and -19 as 19.
  EXPECT_NEAR(rect->offsetMax().x, -17, 1e-4f);
  EXPECT_NEAR(rect->offsetMax().y, 19, 1e-4f);
  // Anchors at x 80..280 and y 20..180 of the panel.
  expectEdges({80 + 11, 20 - 13, 280 - 17, 180 + 19}, "all four edges");
}

}  // namespace
