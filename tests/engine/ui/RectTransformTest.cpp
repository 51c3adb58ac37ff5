/*
 * Checks how anchors, pivot, offsets and canvas scale turn into rectangles, both in canvas units
 * and in screen pixels. Tests set the fixture's screen size, build boxes under a canvas, and read
 * rect() or screenRect() straight away, with no step in between. Most expected values assume the
 * 1248 x 2688 reference screen, where one unit is one pixel and the centre is (624, 1344). Later
 * tests add parent scale and rotation, changes made above an object, and the way back from a
 * screen point to an anchored position.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "UiFixture.h"

namespace engine::test {
namespace {

// Compares the corner and the size component by component, so a failure shows which one is off;
// `what` names the case.
void expectRect(const UiRect& actual, const UiRect& expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.min.x, expected.min.x, tolerance) << what;
  EXPECT_NEAR(actual.min.y, expected.min.y, tolerance) << what;
  EXPECT_NEAR(actual.size.x, expected.size.x, tolerance) << what;
  EXPECT_NEAR(actual.size.y, expected.size.y, tolerance) << what;
}

// One row of the layout table: the inputs, then the same rectangle in both spaces. The y axis
// flips between them, so `local.min` is the bottom-left corner while `onScreen.min` is the
// top-left one.
struct LayoutCase {
  const char* name;
  glm::ivec2 screen;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  UiRect local;   ///< canvas units, y up, origin at the pivot
  UiRect onScreen;  ///< pixels, y down
};

using RectTransformTest = UiFixture;

TEST_F(RectTransformTest, LaysOutAnchorsPivotAndCanvasScale) {
  // 1080 x 1920 is not the reference aspect: the scale is the geometric mean of 1080/1248 and
  // 1920/2688, and the canvas is 1373.7 x 2442.1 units.
  const float s = std::sqrt((1080.0f / 1248.0f) * (1920.0f / 2688.0f));
  // Size is the anchor span times the canvas size plus sizeDelta, and the anchored position is
  // measured to the pivot. For the margin case 1248 - 100 = 1148 wide leaves 50 on each side. For
  // the top-right corner the pivot sits at x = 1248 - 20 = 1228, so the left edge is at 1028. On
  // the half-size screen the same corner gives 624 - 220 * 0.5 = 514.
  const LayoutCase cases[] = {
      {"centred", {1248, 2688}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
       {{-100, -50}, {200, 100}}, {{524, 1294}, {200, 100}}},
      {"centred, moved up and right", {1248, 2688}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 200}, {200, 100},
       {{-100, -50}, {200, 100}}, {{624, 1094}, {200, 100}}},
      {"pivot at the bottom-left corner", {1248, 2688}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {200, 100},
       {{0, 0}, {200, 100}}, {{624, 1244}, {200, 100}}},
      {"stretched over the whole canvas", {1248, 2688}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0},
       {{-624, -1344}, {1248, 2688}}, {{0, 0}, {1248, 2688}}},
      {"stretched with a margin", {1248, 2688}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -200},
       {{-574, -1244}, {1148, 2488}}, {{50, 100}, {1148, 2488}}},
      {"stretched along the top edge", {1248, 2688}, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {-40, 120},
       {{-604, -120}, {1208, 120}}, {{20, 0}, {1208, 120}}},
      {"top-right corner", {1248, 2688}, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100},
       {{-200, -100}, {200, 100}}, {{1028, 30}, {200, 100}}},
      {"bottom-left corner", {1248, 2688}, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {300, 150},
       {{0, 0}, {300, 150}}, {{10, 2518}, {300, 150}}},
      {"half-size screen, centred", {624, 1344}, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
       {{-100, -50}, {200, 100}}, {{262, 647}, {100, 50}}},
      {"half-size screen, top-right corner", {624, 1344}, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100},
       {{-200, -100}, {200, 100}}, {{514, 15}, {100, 50}}},
      {"other aspect, stretched", {1080, 1920}, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0},
       {{-540 / s, -960 / s}, {1080 / s, 1920 / s}}, {{0, 0}, {1080, 1920}}},
      {"other aspect, top-right corner", {1080, 1920}, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100},
       {{-200, -100}, {200, 100}}, {{1080 - 220 * s, 30 * s}, {200 * s, 100 * s}}},
  };
  for (const LayoutCase& c : cases) {
    screen = Screen{c.screen.x, c.screen.y};
    GameObject& root = canvas();
    GameObject& o = box(root, c.name, c.anchoredPosition, c.sizeDelta);
    auto* rt = o.getComponent<RectTransform>();
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    expectRect(rt->rect(), c.local, 0.01f, std::string(c.name) + ": rect()");
    expectRect(rt->screenRect(), c.onScreen, 0.01f, std::string(c.name) + ": screenRect()");
    // Each case builds its own canvas, so the old one goes at once instead of piling up beside the
    // next.
    world.destroyImmediate(root);
  }
}

TEST_F(RectTransformTest, CanvasScaleFollowsTheScreen) {
  struct Case {
    glm::vec2 screen;
    CanvasScaleMode mode;
    float match;
    float scale;
  };
  // The reference is 1248 x 2688, so a 2496 x 2688 screen has a width ratio of 2 and a height
  // ratio of 1. Match 0 takes the width ratio, 1 the height ratio, and 0.5 their geometric mean,
  // sqrt(2). Expand takes the smaller ratio, so the match value has no effect there.
  const Case cases[] = {
      {{1248, 2688}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, 1.0f},
      {{624, 1344}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, 0.5f},
      {{2496, 2688}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
      {{2496, 2688}, CanvasScaleMode::MatchWidthOrHeight, 0.0f, 2.0f},
      {{2496, 2688}, CanvasScaleMode::MatchWidthOrHeight, 1.0f, 1.0f},
      {{2496, 2688}, CanvasScaleMode::Expand, 0.5f, 1.0f},
      {{1248, 1344}, CanvasScaleMode::Expand, 0.5f, 0.5f},
  };
  GameObject& root = canvas();
  auto* c = root.getComponent<Canvas>();
  for (const Case& k : cases) {
    c->setScaleMode(k.mode);
    c->setMatchWidthOrHeight(k.match);
    // The screen size is passed in, so one canvas serves all cases and the fixture's screen stays
    // as it is.
    EXPECT_NEAR(c->scaleFactor(k.screen), k.scale, 1e-4f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
  }
}

TEST_F(RectTransformTest, ParentsScaleAndRotationCarryToChildren) {
  GameObject& root = canvas();
  GameObject& panel = box(root, "Panel", {0, 0}, {400, 400});
  // Scale leaves the panel's own size at 400 units but halves what it covers on screen, to 200
  // pixels from (524, 1244).
  panel.transform().setLocalScale({0.5f, 0.5f, 1.0f});
  GameObject& fill = box(panel, "Fill", {0, 0}, {0, 0});
  fill.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
  GameObject& corner = box(panel, "Corner", {0, 0}, {100, 100});
  corner.getComponent<RectTransform>()->setAnchors({1, 1}, {1, 1});
  corner.getComponent<RectTransform>()->setPivot({1, 1});

  expectRect(fill.getComponent<RectTransform>()->rect(), {{-200, -200}, {400, 400}}, 0.01f, "scale is not size");
  expectRect(fill.getComponent<RectTransform>()->screenRect(), {{524, 1244}, {200, 200}}, 0.01f, "fill on screen");
  // The panel's top-right corner is at (724, 1244) on screen, and the 100-unit child shrinks to 50
  // pixels, so its left edge is at 674.
  expectRect(corner.getComponent<RectTransform>()->screenRect(), {{674, 1244}, {50, 50}}, 0.01f, "corner on screen");

  // A quarter turn counter-clockwise: the wide box stands upright around its pivot.
  GameObject& bar = box(root, "Bar", {0, 0}, {200, 100});
  bar.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  auto* rt = bar.getComponent<RectTransform>();
  // screenRect() gives the upright bounds of the turned box: 100 wide and 200 high around (624,
  // 1344), hence the corner (574, 1244).
  expectRect(rt->screenRect(), {{574, 1244}, {100, 200}}, 0.01f, "rotated bounds");
  // contains() follows the turned shape. Upright, the box reaches 100 units up and 50 sideways, so
  // 90 up is a hit and 90 to the side is a miss.
  EXPECT_TRUE(rt->contains(at({0, 90})));
  EXPECT_FALSE(rt->contains(at({90, 0}))) << "inside the unrotated box only";
}

TEST_F(RectTransformTest, ChangesAboveShowAtOnce) {
  GameObject& root = canvas();
  GameObject& panel = box(root, "Panel", {0, 0}, {400, 400});
  GameObject& child = box(panel, "Child", {0, 0}, {100, 100});
  auto* rt = child.getComponent<RectTransform>();
  // The child is not touched here; its rectangle must pick up the parent's move by itself: 624 +
  // 100 = 724. Halving the screen then halves that to 362.
  panel.getComponent<RectTransform>()->setAnchoredPosition({100, 0});
  EXPECT_NEAR(rt->screenRect().center().x, 724.0f, 1e-3f);
  screen = Screen{624, 1344};
  EXPECT_NEAR(rt->screenRect().center().x, 362.0f, 1e-3f) << "a resized screen rescales the canvas";
}

TEST_F(RectTransformTest, SetScreenPositionPutsThePivotUnderThePoint) {
  screen = Screen{624, 1344};
  GameObject& root = canvas();
  GameObject& panel = box(root, "Panel", {50, -80}, {400, 400});
  // The scale and rotation on the parent make the test meaningful: the screen point has to be
  // taken back through both, and through the canvas scale of 0.5, to find the anchored position.
  panel.transform().setLocalScale({2.0f, 2.0f, 1.0f});
  panel.transform().setLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
  GameObject& marker = box(panel, "Marker", {0, 0}, {40, 40});
  auto* rt = marker.getComponent<RectTransform>();
  rt->setAnchors({0, 1}, {0, 1});
  rt->setScreenPosition({100, 200});
  // The marker keeps its pivot in the middle, so the centre of its bounds is the pivot even when
  // the box is turned.
  const UiRect r = rt->screenRect();
  EXPECT_NEAR(r.center().x, 100.0f, 1e-3f);
  EXPECT_NEAR(r.center().y, 200.0f, 1e-3f);

  // A zero scale cannot be inverted. The call must then leave the anchored position exactly as it
  // was, rather than store infinities or NaNs.
  panel.transform().setLocalScale(glm::vec3(0.0f));
  const glm::vec2 before = rt->anchoredPosition();
  rt->setScreenPosition({300, 300});
  EXPECT_EQ(rt->anchoredPosition(), before) << "a parent scaled to nothing maps no point back";
}

TEST_F(RectTransformTest, ObjectsWithoutARectTransformPassTheirParentsRectOn) {
  GameObject& root = canvas();
  GameObject& panel = box(root, "Panel", {100, 0}, {400, 400});
  // This object has no RectTransform of its own, so the stretched child must fill the panel above
  // it: 624 + 100 - 200 = 524 and 1344 - 200 = 1144.
  GameObject& group = world.createObject("Group", &panel);
  GameObject& child = box(group, "Child", {0, 0}, {0, 0});
  child.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
  expectRect(child.getComponent<RectTransform>()->screenRect(), {{524, 1144}, {400, 400}}, 0.01f, "through a plain object");
}

}  // namespace
}  // namespace engine::test
