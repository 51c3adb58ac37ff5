#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"

namespace engine::test {
namespace {

TEST(TransformTest, WorldPlacementComposesParentChain) {
  World world;
  GameObject& p = world.createObject("p");
  GameObject& c = world.createObject("c", &p);
  p.transform().setLocalPosition({1, 0, 0});
  p.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  p.transform().setLocalScale({2, 2, 2});
  c.transform().setLocalPosition({1, 0, 0});
  const glm::vec3 w = c.transform().position();
  EXPECT_NEAR(w.x, 1.0f, 1e-5);
  EXPECT_NEAR(w.y, 2.0f, 1e-5);
  const uint64_t v = c.transform().version();
  p.transform().setLocalPosition({0, 0, 0});
  EXPECT_GT(c.transform().version(), v) << "a parent's move changes the child's version";
  c.transform().setPosition({5, 5, 0});
  EXPECT_NEAR(c.transform().position().x, 5.0f, 1e-4);
  EXPECT_NEAR(c.transform().position().y, 5.0f, 1e-4);
  const glm::vec3 back = c.transform().inverseTransformPoint(c.transform().position());
  EXPECT_NEAR(glm::length(back), 0.0f, 1e-4);
}

}  // namespace
}  // namespace engine::test
