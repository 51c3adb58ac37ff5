/*
 * Checks that world positions, rotations and inverse transforms follow from the local values of a
 * whole parent chain, also after an ancestor changes or is replaced. Values are read between
 * changes, so a result kept from an earlier read would show up as a mismatch.
 */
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
  // Scale, then rotation, then translation of the parent: (1,0,0) becomes (2,0,0), turns to
  // (0,2,0) and moves to (1,2,0).
  const glm::vec3 w = c.transform().position();
  EXPECT_NEAR(w.x, 1.0f, 1e-5);
  EXPECT_NEAR(w.y, 2.0f, 1e-5);
  const uint64_t v = c.transform().version();
  p.transform().setLocalPosition({0, 0, 0});
  EXPECT_GT(c.transform().version(), v) << "a parent's move changes the child's version";
  // The parent is still turned and scaled, so the stored local position has to be about (2.5,
  // -2.5, 0) to land here.
  c.transform().setPosition({5, 5, 0});
  EXPECT_NEAR(c.transform().position().x, 5.0f, 1e-4);
  EXPECT_NEAR(c.transform().position().y, 5.0f, 1e-4);
  const glm::vec3 back = c.transform().inverseTransformPoint(c.transform().position());
  EXPECT_NEAR(glm::length(back), 0.0f, 1e-4);
}

TEST(TransformTest, KeptRotationsAndInversesFollowEveryChangeAbove) {
  World world;
  GameObject& root = world.createObject("root");
  GameObject& mid = world.createObject("mid", &root);
  GameObject& leaf = world.createObject("leaf", &mid);
  GameObject& other = world.createObject("other");
  other.transform().setLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  // The leaf is offset but not turned, so its own rotation stays the identity.
  leaf.transform().setLocalPosition({1, 0, 0});
  const glm::vec3 point(2, 3, 4);
  auto expectConsistent = [&](const char* after) {
    SCOPED_TRACE(after);
    const Transform& t = leaf.transform();
    const glm::quat expected = root.transform().localRotation() * mid.transform().localRotation() * t.localRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(glm::abs(glm::dot(t.rotation(), expected)), 1.0f, 1e-5f);
    // Going to local space and back uses both directions; if only one followed the change, the
    // point would not return to itself.
    const glm::vec3 back = t.transformPoint(t.inverseTransformPoint(point));
    EXPECT_NEAR(glm::length(back - point), 0.0f, 1e-4f);
  };
  expectConsistent("start");
  root.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  expectConsistent("the root turned");
  mid.transform().setLocalPositionAndRotation({0, 2, 0}, glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0)));
  expectConsistent("the middle moved");
  // Scale must not leak into the rotation, so the expected product stays the same while the
  // inverse has to change.
  root.transform().setLocalScale({2, 1, 1});
  expectConsistent("the root scaled");
  mid.setParent(&other, false);
  SCOPED_TRACE("moved under another parent");
  // The root drops out of the product and the new parent's 30 degree turn takes its place; the
  // leaf's identity rotation can be left out.
  const glm::quat expected = other.transform().localRotation() * mid.transform().localRotation();
  EXPECT_NEAR(glm::abs(glm::dot(leaf.transform().rotation(), expected)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine::test
