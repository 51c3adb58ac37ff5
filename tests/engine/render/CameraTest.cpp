#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/Camera.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  const glm::vec2 screen{540.0f, 1163.0f};
  const Camera camera = Camera::lookAt({1, 2, 20}, {1, 2, 0}, {0, 1, 0}, glm::radians(40.0f), 540.0f / 1163.0f, 0.5f, 100.0f);
};

TEST_F(CameraTest, PositionComesBackFromTheView) {
  const glm::vec3 p = camera.position();
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.y, 2.0f, 1e-4f);
  EXPECT_NEAR(p.z, 20.0f, 1e-4f);
}

TEST_F(CameraTest, WorldToScreenUsesTopLeftOrigin) {
  const glm::vec3 centre = camera.worldToScreen({1, 2, 0}, screen);
  EXPECT_NEAR(centre.x, 270.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 581.5f, 1e-2f);
  EXPECT_GT(centre.z, 0.0f);
  EXPECT_LT(centre.z, 1.0f);
  // Higher in the world is higher on screen, so a smaller y.
  EXPECT_LT(camera.worldToScreen({1, 3, 0}, screen).y, centre.y);
  EXPECT_GT(camera.worldToScreen({2, 2, 0}, screen).x, centre.x);
  // Behind the camera: flagged by a depth past the far end.
  EXPECT_GT(camera.worldToScreen({1, 2, 30}, screen).z, 1.0f);
}

TEST_F(CameraTest, ScreenRayGoesBackThroughThePoint) {
  const glm::vec3 world(2.5f, -1.0f, 0.0f);
  const glm::vec3 onScreen = camera.worldToScreen(world, screen);
  const Ray ray = camera.screenRay({onScreen.x, onScreen.y}, screen);
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  // Intersect with the z = 0 plane.
  const float t = -ray.origin.z / ray.direction.z;
  const glm::vec3 hit = ray.origin + ray.direction * t;
  EXPECT_NEAR(hit.x, world.x, 1e-3f);
  EXPECT_NEAR(hit.y, world.y, 1e-3f);
}

}  // namespace
}  // namespace engine
