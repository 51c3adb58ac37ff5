#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/rope/Rope.h"

#include "OffscreenScene.h"

namespace engine {
namespace {

// A straight rope of six particles, one metre apart going down from (2, 0, 0), drawn by a line
// on another object.
struct RopeLine {
  Rope* rope = nullptr;
  LineRenderer* line = nullptr;

  explicit RopeLine(World& w) {
    GameObject& o = w.createObject("Rope");
    o.transform().setPosition({2, 0, 0});
    rope = &o.addComponent<Rope>();
    Rope::Settings s;
    s.particleCount = 6;
    s.end = {0, -5, 0};
    rope->setSettings(s);
    rope->build();
    line = &w.createObject("Line").addComponent<LineRenderer>();
    line->rope = Ref<Rope>(rope);
    line->width = 0.1f;
  }
};

// The pieces as lists of particle indices, read back from the points by their height.
std::vector<std::vector<int>> piecesOf(const LineRenderer& line) {
  std::vector<glm::vec3> points;
  std::vector<size_t> ends;
  line.worldPieces(points, ends);
  std::vector<std::vector<int>> pieces;
  size_t first = 0;
  for (const size_t end : ends) {
    std::vector<int>& piece = pieces.emplace_back();
    for (size_t i = first; i < end; ++i) {
      EXPECT_FLOAT_EQ(points[i].x, 2.0f);
      piece.push_back(static_cast<int>(-points[i].y + 0.5f));
    }
    first = end;
  }
  EXPECT_EQ(first, points.size()) << "every point is in a piece";
  return pieces;
}

// A torn rope is drawn piece by piece between its torn elements (element e joins particles e and
// e + 1); a particle left on its own is no piece.
TEST(LineRenderer, ARopeIsDrawnPieceByPieceBetweenItsTears) {
  using Pieces = std::vector<std::vector<int>>;
  struct Case {
    const char* what;
    std::vector<int> torn;
    Pieces pieces;
  };
  const Case cases[] = {
      {"whole", {}, {{0, 1, 2, 3, 4, 5}}},
      {"cut in the middle", {2}, {{0, 1, 2}, {3, 4, 5}}},
      {"cut at the top", {0}, {{1, 2, 3, 4, 5}}},
      {"cut at the bottom", {4}, {{0, 1, 2, 3, 4}}},
      {"cut twice, one particle alone between", {1, 2}, {{0, 1}, {3, 4, 5}}},
      {"cut twice, apart", {0, 3}, {{1, 2, 3}, {4, 5}}},
      {"every element torn", {0, 1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    RopeLine scene(world);
    for (const int e : c.torn) ASSERT_TRUE(scene.rope->tear(e));
    EXPECT_EQ(piecesOf(*scene.line), c.pieces);
  }
}

TEST(LineRenderer, PointsAndARopeThatIsNotBuiltAreOneAndNoPiece) {
  World world;
  LineRenderer& plain = world.createObject("Plain").addComponent<LineRenderer>();
  plain.transform().setPosition({0, 3, 0});
  plain.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  std::vector<glm::vec3> points;
  std::vector<size_t> ends;
  plain.worldPieces(points, ends);
  EXPECT_EQ(ends, std::vector<size_t>{3});
  EXPECT_EQ(points.back(), glm::vec3(1, 4, 0)) << "local points go through the object's placement";

  GameObject& o = world.createObject("Unbuilt");
  Rope& rope = o.addComponent<Rope>();
  Rope::Settings bad;
  bad.particleCount = 0;  // cannot make a rope: no particles
  rope.setSettings(bad);
  rope.build();
  LineRenderer& line = world.createObject("Line").addComponent<LineRenderer>();
  line.rope = Ref<Rope>(&rope);
  line.worldPieces(points, ends);
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(ends.empty());
}

// What the frame draws: each piece with its outline, as lines of their own.
TEST(LineRenderer, EachPieceOfACutRopeIsItsOwnLineWithItsOutline) {
  test::OffscreenScene offscreen;
  if (!offscreen.graphics.rendering()) GTEST_SKIP() << "no OpenGL 3.3 context here";
  RopeLine scene(offscreen.world);
  scene.line->outlineWidth = 0.02f;
  scene.line->color = {1, 0, 0, 1};
  scene.line->outlineColor = {0, 0, 1, 1};
  ASSERT_TRUE(scene.rope->tear(2));
  offscreen.world.runFrame(1.0 / 60.0);

  const auto& lines = offscreen.graphics.drawList().lines();
  ASSERT_EQ(lines.size(), 4u) << "an outline and a line for each of the two pieces";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].count, 3u) << "no line across the tear";
    EXPECT_EQ(lines[i].color, i % 2 == 0 ? scene.line->outlineColor : scene.line->color) << "outline first";
    EXPECT_FLOAT_EQ(lines[i].width, i % 2 == 0 ? 0.14f : 0.1f);
  }
  EXPECT_NEAR(offscreen.graphics.drawList().linePoints()[lines[3].first].y, -3.0f, 1e-5f) << "the lower piece from particle 3";
}

}  // namespace
}  // namespace engine
