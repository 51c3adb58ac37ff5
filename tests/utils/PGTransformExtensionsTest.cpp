/*
 * Checks the transform helpers on a child whose ancestors are moved, turned and scaled, so that
 * local and world space really differ. Each test builds a fresh three-level chain for a placement,
 * applies one helper and reads back both spaces. Local values are compared exactly, since they are
 * stored as given, while world values pass through the chain and need a tolerance.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "utils/PGTransformExtensions.h"

namespace {

using X = PGTransformExtensions;

void expectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The same rotation whichever sign the quaternion carries.
void expectSameRotation(const glm::quat& actual, const glm::quat& expected, const char* what) {
  // A quaternion and its negation describe the same rotation. For unit quaternions the dot product
  // is then 1 or -1, so its magnitude is compared.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << what;
}

// angleAxis needs a unit axis; normalising here lets callers write plain directions such as {0, 1,
// 1}.
glm::quat degrees(float angle, const glm::vec3& axis) { return glm::angleAxis(glm::radians(angle), glm::normalize(axis)); }

// The scale is a single number, so parents are scaled uniformly and the child's world scale can be
// predicted even under rotation.
struct ParentPlacement {
  const char* what;
  glm::vec3 position;
  glm::quat rotation;
  float scale;
};

// The quaternion's first number is w, so {1, 0, 0, 0} is no rotation. The rows add one kind of
// change after another, which lets the label of a failing row hint at the part that matters.
const ParentPlacement kParents[] = {
    {"at the origin", {0, 0, 0}, {1, 0, 0, 0}, 1},
    {"moved", {3, -2, 5}, {1, 0, 0, 0}, 1},
    {"moved and turned", {3, -2, 5}, degrees(70, {0, 1, 1}), 1},
    {"moved, turned and scaled", {-4, 1, 2}, degrees(-130, {1, 2, 3}), 2.5f},
};

class PGTransformExtensionsTest : public ::testing::Test {
 protected:
  /// A child placed away from its parent's origin, under a parent placed as given (itself under a
  /// turned grandparent, so the chain has more than one level).
  engine::Transform& childUnder(const ParentPlacement& p) {
    engine::GameObject& grand = world.createObject("Grand");
    grand.transform().setLocalRotation(degrees(25, {0, 0, 1}));
    engine::GameObject& parent = world.createObject("Parent", &grand);
    // This sets the world placement, so it comes after the grandparent's turn and the parent ends
    // up at the given pose in spite of it. The scale is local, but the grandparent is unscaled, so
    // it is also the world scale.
    parent.transform().setPositionAndRotation(p.position, p.rotation);
    parent.transform().setLocalScale(glm::vec3(p.scale));
    engine::GameObject& child = world.createObject("Child", &parent);
    // No part of the child's placement starts at its reset value, so a helper that skips position,
    // rotation or scale is caught.
    child.transform().setLocalPositionAndRotation({1, 2, 3}, degrees(40, {1, 0, 0}));
    child.transform().setLocalScale({2, 3, 4});
    return child.transform();
  }

  engine::World world;
};

TEST_F(PGTransformExtensionsTest, ResetLocalPutsTheChildOnItsParentsOrigin) {
  for (const ParentPlacement& p : kParents) {
    engine::Transform& t = childUnder(p);
    // Comparing addresses shows that the helper returns the very transform it was given.
    EXPECT_EQ(&X::ResetLocalTransform(t), &t) << p.what;
    EXPECT_EQ(t.localPosition(), glm::vec3(0)) << p.what;
    EXPECT_EQ(t.localRotation(), glm::quat(1, 0, 0, 0)) << p.what;
    EXPECT_EQ(t.localScale(), glm::vec3(1)) << p.what;
    // With nothing left of its own placement, the child must coincide with its parent in the
    // world.
    expectNear(t.position(), t.parent()->position(), p.what);
    expectSameRotation(t.rotation(), t.parent()->rotation(), p.what);
  }
}

TEST_F(PGTransformExtensionsTest, ResetWorldPutsTheChildOnTheWorldOrigin) {
  for (const ParentPlacement& p : kParents) {
    engine::Transform& t = childUnder(p);
    EXPECT_EQ(&X::ResetWorldTransform(t), &t) << p.what;
    expectNear(t.position(), glm::vec3(0), p.what);
    expectSameRotation(t.rotation(), glm::quat(1, 0, 0, 0), p.what);
    // Only the local scale goes back to one. The world scale is then the parent's, 2.5 in the last
    // placement.
    EXPECT_EQ(t.localScale(), glm::vec3(1)) << p.what;
    expectNear(t.lossyScale(), glm::vec3(p.scale), p.what);
  }
}

TEST_F(PGTransformExtensionsTest, SetLocalReplacesOneComponentOfTheLocalPosition) {
  struct Case {
    const char* what;
    void (*set)(engine::Transform&, float);
    glm::vec3 expected;
  };
  const Case cases[] = {
      {"x", X::SetLocalX, {-7, 2, 3}},
      {"y", X::SetLocalY, {1, -7, 3}},
      {"z", X::SetLocalZ, {1, 2, -7}},
  };
  for (const Case& c : cases) {
    // The last placement is moved, turned and scaled, so writing a world coordinate by mistake
    // would give a clearly different local position.
    engine::Transform& t = childUnder(kParents[3]);
    const glm::quat rotation = t.localRotation();
    c.set(t, -7);
    EXPECT_EQ(t.localPosition(), c.expected) << c.what;
    EXPECT_EQ(t.localRotation(), rotation) << c.what;
    EXPECT_EQ(t.localScale(), glm::vec3(2, 3, 4)) << c.what;
    // Local, not world: the world position follows the parent's placement of the new value.
    expectNear(t.position(), t.parent()->transformPoint(c.expected), c.what);
  }
}

}  // namespace
