/*
 * Fills a DrawList with meshes, lines, overlay items and particles and inspects the buffers it
 * builds. Items refer to ranges in shared text and point buffers, so the tests check those ranges,
 * which items are left out, and what clear() keeps.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/DrawList.h"

namespace engine {
namespace {

TEST(DrawList, TextsAreStoredBackToBack) {
  DrawList list;
  list.text("Level 3", {}, {});
  list.rect({{10, 10}, {5, 5}}, {1, 0, 0, 1});
  list.text("CUT", {}, {});
  list.text("", {}, {});  // empty: nothing to draw
  ASSERT_EQ(list.overlay().size(), 3u);
  EXPECT_EQ(list.textOf(list.overlay()[0]), "Level 3");
  // Item 1 is the rectangle, which has no text. The empty string added last produced no item,
  // hence three entries and not four.
  EXPECT_EQ(list.textOf(list.overlay()[1]), "");
  EXPECT_EQ(list.textOf(list.overlay()[2]), "CUT");
  // The text is copied: the caller's buffer may change right after.
  std::string label = "Score 10";
  list.text(label, {}, {});
  label = "Score 99";
  EXPECT_EQ(list.textOf(list.overlay()[3]), "Score 10");
}

// Each call lacks something needed for drawing: a valid mesh or texture id, a second point, or a
// size above zero.
TEST(DrawList, DropsItemsThatCannotDraw) {
  DrawList list;
  list.mesh(MeshId{}, glm::mat4(1.0f), {});
  const glm::vec3 one[1] = {{0, 0, 0}};
  list.polyline(one, 0.1f, {1, 1, 1, 1});
  list.line({0, 0, 0}, {1, 0, 0}, 0.0f, {1, 1, 1, 1});
  list.image({{0, 0}, {10, 10}}, TextureId{}, {1, 1, 1, 1});
  list.particle(Particle{{0, 0, 0}, 0.0f});
  EXPECT_TRUE(list.meshes().empty());
  EXPECT_TRUE(list.lines().empty());
  EXPECT_TRUE(list.overlay().empty());
  EXPECT_TRUE(list.particles().empty());
}

TEST(DrawList, PolylinesShareOnePointBuffer) {
  DrawList list;
  const glm::vec3 track[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const glm::vec3 rope[2] = {{0, 1, 0}, {0, 2, 0}};
  list.polyline(track, 0.1f, {1, 1, 1, 1}, true);
  list.polyline(rope, 0.05f, {1, 0, 0, 1}, true);  // two points cannot close
  ASSERT_EQ(list.lines().size(), 2u);
  // The track fills points 0 to 2, so the rope starts at 3. Closing the track sets a flag and adds
  // no repeated point.
  EXPECT_EQ(list.lines()[1].first, 3u);
  EXPECT_EQ(list.lines()[1].count, 2u);
  EXPECT_TRUE(list.lines()[0].closed);
  EXPECT_FALSE(list.lines()[1].closed);
  EXPECT_EQ(list.linePoints()[3], rope[0]);
}

TEST(DrawList, ClearKeepsCapacity) {
  DrawList list;
  for (int i = 0; i < 100; ++i) {
    list.mesh(MeshId{1}, glm::mat4(1.0f), {});
    list.text("some label text", {}, {});
  }
  // Taken before clear() so that the later comparison proves the memory is kept for refilling.
  const size_t meshCapacity = list.meshes().capacity();
  const size_t textCapacity = list.textChars().capacity();
  list.clear();
  EXPECT_TRUE(list.meshes().empty());
  EXPECT_TRUE(list.textChars().empty());
  EXPECT_EQ(list.meshes().capacity(), meshCapacity);
  EXPECT_EQ(list.textChars().capacity(), textCapacity);
}

}  // namespace
}  // namespace engine
