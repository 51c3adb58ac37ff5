/*
 * Checks the search for the point of a polyline nearest to a ray, and that a Path gives its points
 * in world space from whatever its list holds at that moment. Rays are parallel to z, so the
 * expected answers can be read off in the x-y plane.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Path.h"

namespace engine::test {
namespace {

// Rays come from a camera looking down -z at the x-y plane, as in the game.
TEST(PathTest, NearestPointToARayAlongThePolyline) {
  const std::vector<glm::vec3> track = {{-2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {3, 2, 0}};
  struct Case {
    const char* name;
    glm::vec2 finger;
    glm::vec3 expected;
  };
  // The corner case lies outside both segments that meet there, so each clamps to the same point
  // (0, 0, 0).
  const Case cases[] = {
      {"on the first segment", {-1, 0.5f}, {-1, 0, 0}},
      {"past the start: clamped", {-5, 0}, {-2, 0, 0}},
      {"past the end: clamped", {9, 2.2f}, {3, 2, 0}},
      {"the corner", {0.4f, -0.4f}, {0, 0, 0}},
      {"second segment", {0.3f, 1.0f}, {0, 1, 0}},
      {"last segment", {1.5f, 3}, {1.5f, 2, 0}},
  };
  for (const Case& c : cases) {
    glm::vec3 p;
    ASSERT_TRUE(nearestPointOnPolylineToRay(track, {c.finger.x, c.finger.y, 10}, {0, 0, -1}, p));
    EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.name;
  }
}

TEST(PathTest, PointsEditedAtRunTimeAreUsedAtOnceAndEmptyOrDegenerateInputIsHandled) {
  World world;
  GameObject& o = world.createObject("track");
  o.transform().setLocalPosition({1, 0, 0});
  Path& path = o.addComponent<Path>();
  path.points = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(path.worldPoint(1), glm::vec3(2, 0, 0));
  path.points.push_back({1, 1, 0});
  std::vector<glm::vec3> world3 = {path.worldPoint(0), path.worldPoint(1), path.worldPoint(2)};
  glm::vec3 p;
  // The nearest point is on the segment from (2, 0) to (2, 1), which exists only through the point
  // just added.
  ASSERT_TRUE(nearestPointOnPolylineToRay(world3, {2.2f, 0.9f, 5}, {0, 0, -1}, p));
  EXPECT_NEAR(p.y, 0.9f, 1e-4);
  // An empty track or a ray without direction has no answer and returns false, while a single
  // point is a valid track and is its own nearest point.
  EXPECT_FALSE(nearestPointOnPolylineToRay({}, {0, 0, 5}, {0, 0, -1}, p));
  EXPECT_FALSE(nearestPointOnPolylineToRay(world3, {0, 0, 5}, {0, 0, 0}, p));
  ASSERT_TRUE(nearestPointOnPolylineToRay({{4, 4, 0}}, {0, 0, 5}, {0, 0, -1}, p));
  EXPECT_EQ(p, glm::vec3(4, 4, 0));
}

}  // namespace
}  // namespace engine::test
