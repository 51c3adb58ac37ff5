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

}  // namespace
}  // namespace engine
