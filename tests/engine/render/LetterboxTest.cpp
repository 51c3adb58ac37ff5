#include <gtest/gtest.h>

#include "engine/render/Letterbox.h"

namespace engine {
namespace {

TEST(Letterbox, KeepsThePortraitCanvasCentredInAnyWindow) {
  struct Case {
    glm::ivec2 drawable;
    CanvasRect expected;
  };
  // 1248:2688 is 13:28.
  const Case cases[] = {
      {{1248, 2688}, {{0, 0}, {1248, 2688}}},   // the reference: no bars
      {{540, 1163}, {{0, 0}, {540, 1163}}},     // within a pixel of the aspect: no bars
      {{1920, 1080}, {{709, 0}, {501, 1080}}},  // landscape: bars left and right
      {{1000, 1000}, {{268, 0}, {464, 1000}}},  // square
      {{520, 2000}, {{0, 440}, {520, 1120}}},   // taller than the phone: bars above and below
      {{1, 1}, {{0, 0}, {1, 1}}},
      {{0, -5}, {{0, 0}, {1, 1}}},              // a minimised window reports nothing sensible
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letterbox(c.drawable), c.expected) << c.drawable.x << "x" << c.drawable.y;
    const CanvasRect r = letterbox(c.drawable);
    EXPECT_LE(r.offset.x * 2 + r.size.x, std::max(c.drawable.x, 1));
    EXPECT_LE(r.offset.y * 2 + r.size.y, std::max(c.drawable.y, 1));
  }
}

TEST(Letterbox, MapsWindowPointsOntoTheCanvas) {
  const CanvasRect r = letterbox({1920, 1080});  // canvas 501 x 1080 at x 709
  struct Case {
    glm::vec2 drawable;
    glm::vec2 canvas;
    bool inside;
  };
  const Case cases[] = {
      {{709.0f, 0.0f}, {0.0f, 0.0f}, true},          // the canvas's top-left pixel
      {{959.5f, 540.0f}, {250.5f, 540.0f}, true},    // its centre
      {{1209.0f, 1079.0f}, {500.0f, 1079.0f}, true}, // its last pixel
      {{1210.0f, 500.0f}, {501.0f, 500.0f}, false},  // just right of it, in a bar
      {{10.0f, 500.0f}, {-699.0f, 500.0f}, false},   // far left, in the other bar
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.toCanvas(c.drawable), c.canvas);
    EXPECT_EQ(r.contains(c.drawable), c.inside) << c.drawable.x << "," << c.drawable.y;
  }
}

// Mouse events carry window coordinates; on a high-density display the drawable area (and the
// canvas in it) has more pixels than that, and the bars sit in drawable pixels.
TEST(Letterbox, PointerPositionsReachTheCanvasWhateverTheDisplayDensity) {
  struct Case {
    const char* what;
    glm::ivec2 window;
    glm::ivec2 drawable;
    glm::vec2 windowPoint;
    glm::vec2 canvasPoint;
    bool inside;
  };
  // letterbox({1920, 1080}): 501 x 1080 at x 709; letterbox({3840, 2160}): 1003 x 2160 at x 1418.
  const Case cases[] = {
      {"one to one, the canvas's centre", {1920, 1080}, {1920, 1080}, {959.5f, 540.0f}, {250.5f, 540.0f}, true},
      {"double density, the canvas's centre", {1920, 1080}, {3840, 2160}, {960.0f, 540.0f}, {502.0f, 1080.0f}, true},
      {"double density, the canvas's top-left", {1920, 1080}, {3840, 2160}, {709.0f, 0.0f}, {0.0f, 0.0f}, true},
      {"double density, in the left bar", {1920, 1080}, {3840, 2160}, {700.0f, 300.0f}, {-18.0f, 600.0f}, false},
      {"double density, in the right bar", {1920, 1080}, {3840, 2160}, {1212.0f, 300.0f}, {1006.0f, 600.0f}, false},
      {"1.5 density, a portrait window", {520, 1120}, {780, 1680}, {100.0f, 1000.0f}, {150.0f, 1500.0f}, true},
      {"a minimised window maps one to one", {0, 0}, {0, 0}, {3.0f, 4.0f}, {3.0f, 4.0f}, false},
  };
  for (const Case& c : cases) {
    const PointerMap map = pointerMap(c.window, c.drawable, letterbox(c.drawable));
    const glm::vec2 at = map.fromWindow(c.windowPoint);
    EXPECT_NEAR(at.x, c.canvasPoint.x, 1e-3f) << c.what;
    EXPECT_NEAR(at.y, c.canvasPoint.y, 1e-3f) << c.what;
    EXPECT_EQ(map.canvas.contains(at + glm::vec2(map.canvas.offset)), c.inside) << c.what;
  }
  // A touch reports shares of the window: the middle of the window is the middle of the canvas,
  // at any density.
  for (glm::ivec2 drawable : {glm::ivec2(1920, 1080), glm::ivec2(3840, 2160)}) {
    const PointerMap map = pointerMap({1920, 1080}, drawable, letterbox(drawable));
    const glm::vec2 middle = map.fromTouch({0.5f, 0.5f});
    EXPECT_NEAR(middle.x, map.canvas.size.x * 0.5f, 0.5f) << drawable.x;
    EXPECT_NEAR(middle.y, map.canvas.size.y * 0.5f, 0.5f) << drawable.x;
  }
}

}  // namespace
}  // namespace engine
