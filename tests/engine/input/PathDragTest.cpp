/*
 * Tests distances along a polyline and the dragging of an object along a Path. The fixture puts a
 * Path on one object and a PathDrag on another, and each test calls dragTowards with the finger's
 * point, then compares positions. How far one call may move the object comes from maxSpeed and the
 * time of the last frame, so tests run a frame between drags.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Path.h"
#include "engine/input/PathDrag.h"

namespace engine::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(PolylineTest, DistancesAlongAPolylineAndBack) {
  // The segments are 2, 2 and 3 long, so the corners lie at distances 2 and 4 and the whole track
  // measures 7.
  const std::vector<glm::vec3> track = {{-2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {3, 2, 0}};
  struct Case {
    const char* name;
    glm::vec3 point;
    float distance;
  };
  // Points off the track count as their nearest point on it: (0.2, 1.5) projects to (0, 1.5),
  // which is 2 for the first segment plus 1.5, giving 3.5.
  const Case cases[] = {
      {"the start", {-2, 0, 0}, 0.0f},
      {"on the first segment", {-1, 0.3f, 0}, 1.0f},
      {"before the start: clamped", {-5, 0, 0}, 0.0f},
      {"the corner", {0, 0, 0}, 2.0f},
      {"on the second segment", {0.2f, 1.5f, 0}, 3.5f},
      {"on the last segment", {1.5f, 2.1f, 0}, 5.5f},
      {"past the end: clamped", {9, 2, 0}, 7.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(polylineDistanceOf(track, c.point), c.distance, 1e-4f) << c.name;
  }
  EXPECT_EQ(pointAtPolylineDistance(track, 3.5f), glm::vec3(0, 1.5f, 0));
  EXPECT_EQ(pointAtPolylineDistance(track, -1.0f), glm::vec3(-2, 0, 0));
  EXPECT_EQ(pointAtPolylineDistance(track, 99.0f), glm::vec3(3, 2, 0));
  // The fraction 0.5 is of the whole length: half of 7 is 3.5.
  EXPECT_EQ(pointAlongPolyline(track, 0.5f), pointAtPolylineDistance(track, 3.5f));
  EXPECT_EQ(polylineDistanceOf({}, {1, 1, 1}), 0.0f);
  EXPECT_EQ(pointAtPolylineDistance({}, 1.0f), glm::vec3(0.0f));
}

class PathDragTest : public ::testing::Test {
 protected:
  // At speed 6 and 60 frames a second, one drag may move the object by 0.1.
  PathDragTest() {
    path.points = {{0, 0, 0}, {4, 0, 0}};
    drag.path = Ref<Path>(&path);
    drag.maxSpeed = 6.0f;
    world.runFrame(kFrame);  // the frame's time, which a move is measured in
  }
  glm::vec3 at() const { return pin.transform().position(); }

  // World comes first because the references below are bound to objects it creates; members are
  // initialised in declaration order.
  World world;
  GameObject& track = world.createObject("track");
  Path& path = track.addComponent<Path>();
  GameObject& pin = world.createObject("pin");
  PathDrag& drag = pin.addComponent<PathDrag>();
};

TEST_F(PathDragTest, WithoutASpeedLimitTheObjectGoesToTheFingersPointAtOnce) {
  // Zero means no limit here, not a standstill.
  drag.maxSpeed = 0.0f;
  drag.dragTowards({3, 1, 0});
  EXPECT_EQ(at(), glm::vec3(3, 0, 0));
}

TEST_F(PathDragTest, TheObjectTravelsAlongThePathAtMostItsSpeedAFrame) {
  path.points = {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}};
  const float step = drag.maxSpeed * static_cast<float>(kFrame);
  glm::vec3 before = at();
  // The path is 4 long and a step is 0.1, so about 40 drags reach the end and the rest check that
  // the object stays there.
  for (int i = 0; i < 60; ++i) {
    drag.dragTowards({1, 3, 0});
    const glm::vec3 now = at();
    // The straight distance between two frames is at most the distance travelled along the path,
    // so this bound also holds on the step that rounds the corner.
    EXPECT_LE(glm::distance(now, before), step + 1e-5f);
    // Round the corner, never across it.
    EXPECT_TRUE(std::abs(now.y) < 1e-5f || std::abs(now.x - 1.0f) < 1e-5f) << now.x << "," << now.y;
    before = now;
    world.runFrame(kFrame);
  }
  EXPECT_EQ(at(), glm::vec3(1, 3, 0));
}

TEST_F(PathDragTest, APathThatGrowsUnderAFingerHeldPastItsEndMovesNothingAndTheObjectFollowsAtItsSpeed) {
  for (int i = 0; i < 60; ++i) {
    drag.dragTowards({20, 0, 0});  // the finger far past the end
    world.runFrame(kFrame);
  }
  EXPECT_EQ(at(), glm::vec3(4, 0, 0));
  path.points.push_back({12, 0, 0});  // the track is extended: nothing moves by itself
  EXPECT_EQ(at(), glm::vec3(4, 0, 0));
  const float step = drag.maxSpeed * static_cast<float>(kFrame);
  float x = 4.0f;
  // Thirty steps of 0.1 take the object from x = 4 to about 7, well short of the new end at 12, so
  // a full step is expected each time. Time saved up while it waited at the old end would show as
  // a larger first step.
  for (int i = 0; i < 30; ++i) {
    drag.dragTowards({20, 0, 0});
    EXPECT_NEAR(at().x - x, step, 1e-4f);
    x = at().x;
    world.runFrame(kFrame);
  }
}

TEST_F(PathDragTest, AnObjectLeftOffItsEditedPathComesBackOntoItAtItsSpeed) {
  drag.dragTowards({0.05f, 0, 0});
  path.points = {{0, 2, 0}, {4, 2, 0}};  // the path moved away from under the object
  const float step = drag.maxSpeed * static_cast<float>(kFrame);
  glm::vec3 before = at();
  // The object is about 2 units from the new path and 30 steps cover 3, so it arrives with steps
  // to spare.
  for (int i = 0; i < 30; ++i) {
    drag.dragTowards({0, 2, 0});
    EXPECT_LE(glm::distance(at(), before), step + 1e-5f);
    before = at();
    world.runFrame(kFrame);
  }
  EXPECT_NEAR(at().y, 2.0f, 1e-5f);
}

TEST_F(PathDragTest, AtTimeScaleZeroNothingMoves) {
  world.time().timeScale = 0.0f;
  // The scale takes effect in the frame's time, so a frame must run first; the one run by the
  // fixture still left 1/60 s to move in. A step of zero must hold the object still, unlike a
  // maxSpeed of zero.
  world.runFrame(kFrame);
  drag.dragTowards({3, 0, 0});
  EXPECT_EQ(at(), glm::vec3(0, 0, 0));
}

}  // namespace
}  // namespace engine::test
