/*
 * Checks how collider components feed the physics world, mostly by casting rays at shapes and
 * comparing the hit distance with one worked out by hand. Tests build objects through the shared
 * scene helpers, change a transform, field or parent, and then either sync the transforms or run a
 * frame before measuring again. The later tests follow which Rigidbody a collider belongs to as
 * bodies are added, disabled or swapped, and what a raycast reports on a hit and on a miss.
 */
#include <gtest/gtest.h>

#include "ComponentTestScene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"

namespace engine::test {
namespace {

class ColliderTest : public ComponentScene {
 protected:
  /// Distance from `from` along `dir` to the first collider, or -1. Fields set after a component
  /// woke reach the physics world at the next step; `sync` pushes them first.
  float rayDistance(glm::vec3 from, glm::vec3 dir, bool sync = true) {
    if (sync) physics.syncTransforms();
    RaycastHit hit;
    // Anything farther than 100 units counts as a miss, and a miss gives -1, so callers can test
    // for "nothing hit" with a result below zero.
    if (!Physics::raycast(world, from, dir, 100.0f, hit)) return -1.0f;
    return hit.distance;
  }
};

TEST_F(ColliderTest, StaticColliderFollowsItsTransformAtTheNextStep) {
  GameObject& wall = object("Wall", glm::vec3(5.0f, 0.0f, 0.0f));
  BoxCollider& c = box(wall, glm::vec3(1.0f));
  EXPECT_EQ(c.attachedRigidbody(), nullptr);
  // A unit box centred at x = 5 has its near face at 5 - 0.5 = 4.5.
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 4.5f, 1e-4f);
  wall.transform().setPosition(glm::vec3(8.0f, 0.0f, 0.0f));
  // Passing false keeps the helper from syncing, so the ray still meets the box at its old place
  // although the transform already says 8.
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0), false), 4.5f, 1e-4f) << "not synced yet";
  physics.syncTransforms();
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0), false), 7.5f, 1e-4f);
  wall.transform().setPosition(glm::vec3(3.0f, 0.0f, 0.0f));
  // Running a frame steps the physics, which pushes the transform without an explicit sync: 3 -
  // 0.5 = 2.5.
  frames(1);
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0), false), 2.5f, 1e-4f);
}

struct ScaleCase {
  const char* name;
  int kind;  // 0 box (size 1), 1 sphere (radius 0.5), 2 capsule along x (radius 0.25, height 2)
  glm::vec3 scale;
  glm::vec3 rayFrom;
  glm::vec3 rayDir;
  float distance;
};

class ColliderScaleTest : public ColliderTest, public ::testing::WithParamInterface<ScaleCase> {};

// The object sits at the origin with the scale; rays come in from outside.
TEST_P(ColliderScaleTest, ScaleOfTheTransformScalesTheShape) {
  const ScaleCase& c = GetParam();
  GameObject& parent = object("Parent", glm::vec3(0.0f));
  // Splitting the scale between parent and child proves that the world scale is used. With the
  // child's local scale alone, BoxWide would be 8 wide and the ray would stop at 6 instead of 8.
  parent.transform().setLocalScale(glm::vec3(1.0f, 1.0f, 1.0f) * 0.5f);
  GameObject& o = object("Scaled", glm::vec3(0.0f), &parent);
  o.transform().setLocalScale(c.scale * 2.0f);  // with the parent's 0.5: `scale` in the world
  if (c.kind == 0) box(o, glm::vec3(1.0f));
  if (c.kind == 1) o.addComponent<SphereCollider>().radius = 0.5f;
  if (c.kind == 2) {
    auto& cap = o.addComponent<CapsuleCollider>();
    cap.radius = 0.25f;
    cap.height = 2.0f;
    cap.direction = 0;
  }
  EXPECT_NEAR(rayDistance(c.rayFrom, c.rayDir), c.distance, 1e-4f);
}

// Each distance is 10 minus the scaled half size along the ray. BoxWide gives 10 - 4 * 0.5 = 8 and
// BoxFlat 10 - 0.2 * 0.5 = 9.9. A sphere grows by its largest axis: 10 - 3 * 0.5 = 8.5. The
// capsule's height includes its caps, so its half length is 1 * 3 and the ray travels 7. Its
// radius follows the larger of the two cross axes: z is scaled by 4, so the ray along y stops at
// 10 - 0.25 * 4 = 9.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ColliderScaleTest,
    ::testing::Values(ScaleCase{"BoxWide", 0, {4, 1, 1}, {10, 0, 0}, {-1, 0, 0}, 8.0f},
                      ScaleCase{"BoxFlat", 0, {4, 0.2f, 1}, {0, 10, 0}, {0, -1, 0}, 9.9f},
                      ScaleCase{"SphereLargestAxis", 1, {1, 3, 1}, {10, 0, 0}, {-1, 0, 0}, 8.5f},
                      ScaleCase{"CapsuleLength", 2, {3, 1, 1}, {10, 0, 0}, {-1, 0, 0}, 7.0f},
                      ScaleCase{"CapsuleGirth", 2, {1, 1, 4}, {0, 10, 0}, {0, -1, 0}, 9.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ColliderTest, ScalingAtRunTimeResizesTheShape) {
  GameObject& door = object("Door", glm::vec3(5.0f, 0.0f, 0.0f));
  box(door, glm::vec3(2.0f, 4.0f, 1.0f));
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 4.0f, 1e-4f);
  // The width of 2 shrinks to 0.3, so the near face moves from 5 - 1 = 4 to 5 - 0.15 = 4.85.
  door.transform().setLocalScale(glm::vec3(0.15f, 1.0f, 1.0f));
  frames(1);
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 4.85f, 1e-4f);
}

TEST_F(ColliderTest, FieldChangesTakeEffectAtTheNextStep) {
  GameObject& o = object("Ball", glm::vec3(5.0f, 0.0f, 0.0f));
  auto& s = o.addComponent<SphereCollider>();
  // The sphere has already woken inside addComponent, so these two writes wait for the next step.
  // Until then the ray sees a radius of 0.5 around x = 5, giving 4.5; afterwards the centre is at
  // 6 and the radius 2, giving 4.
  s.radius = 2.0f;
  s.center = glm::vec3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0), false), 4.5f, 1e-4f) << "as it woke";
  frames(1);
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0), false), 4.0f, 1e-4f);
  s.isTrigger = true;
  frames(1);
  EXPECT_TRUE(physics.physics().shapeTrigger(s.shape()));
}

TEST_F(ColliderTest, CollidersOnChildrenFormOneCompoundBody) {
  floor();
  GameObject& cart = object("Cart", glm::vec3(0.0f, 3.0f, 0.0f));
  auto& rb = cart.addComponent<Rigidbody>();
  GameObject& left = object("Left", glm::vec3(-1.0f, 0.0f, 0.0f), &cart);
  GameObject& right = object("Right", glm::vec3(1.0f, 0.0f, 0.0f), &cart);
  right.transform().setLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
  BoxCollider& l = box(left, glm::vec3(1.0f));
  BoxCollider& r = box(right, glm::vec3(1.0f));
  EXPECT_EQ(l.attachedRigidbody(), &rb);
  EXPECT_EQ(r.attachedRigidbody(), &rb);
  EXPECT_EQ(physics.physics().shapeBody(l.shape()), rb.body());
  EXPECT_EQ(physics.physics().shapeBody(r.shape()), rb.body());
  // The cart is not rotated yet, so this world-space offset is also the offset in the cart's frame
  // and can be compared with the one taken back into that frame after the fall.
  const glm::vec3 offset = right.transform().position() - left.transform().position();
  frames(120);
  EXPECT_LT(cart.transform().position().y, 1.0f) << "it fell and landed";
  // The parts moved as one body: their relative placement is unchanged in the cart's frame.
  const glm::vec3 now = glm::inverse(cart.transform().rotation()) *
                        (right.transform().position() - left.transform().position());
  EXPECT_NEAR(glm::length(now - offset), 0.0f, 1e-4f);
}

TEST_F(ColliderTest, ARigidbodyAddedLaterTakesItsCollidersAndGivesThemBackWhenDisabled) {
  GameObject& o = object("Crate", glm::vec3(0.0f, 5.0f, 0.0f));
  BoxCollider& c = box(o, glm::vec3(1.0f));
  GameObject& kid = object("Kid", glm::vec3(0.0f, 1.0f, 0.0f), &o);
  BoxCollider& k = box(kid, glm::vec3(0.5f));
  EXPECT_EQ(c.attachedRigidbody(), nullptr);
  // The new body takes over the collider on its own object and the one on the child at once, with
  // no frame in between.
  auto& rb = o.addComponent<Rigidbody>();
  EXPECT_EQ(c.attachedRigidbody(), &rb);
  EXPECT_EQ(k.attachedRigidbody(), &rb);
  frames(10);
  EXPECT_LT(o.transform().position().y, 5.0f);
  // Disabling the body releases both colliders immediately. Their shapes stay valid and become
  // static, so the crate must hold exactly the same position over the next ten frames.
  rb.setEnabled(false);
  EXPECT_EQ(c.attachedRigidbody(), nullptr);
  EXPECT_EQ(k.attachedRigidbody(), nullptr);
  EXPECT_TRUE(physics.physics().isValid(c.shape()));
  const glm::vec3 at = o.transform().position();
  frames(10);
  EXPECT_EQ(o.transform().position(), at) << "static again";
}

TEST_F(ColliderTest, AColliderMovedUnderAnotherBodyJoinsIt) {
  GameObject& a = object("A", glm::vec3(0.0f, 5.0f, 0.0f));
  auto& ra = a.addComponent<Rigidbody>();
  ra.useGravity = false;
  GameObject& b = object("B", glm::vec3(10.0f, 5.0f, 0.0f));
  auto& rbB = b.addComponent<Rigidbody>();
  rbB.useGravity = false;
  GameObject& part = object("Part", glm::vec3(1.0f, 0.0f, 0.0f), &a);
  BoxCollider& c = box(part, glm::vec3(0.5f));
  ASSERT_EQ(c.attachedRigidbody(), &ra);
  part.setParent(&b, true);
  // A change of parent is picked up during the frame, so the attachment is checked only after one
  // has run.
  frames(1);
  EXPECT_EQ(c.attachedRigidbody(), &rbB);
  EXPECT_EQ(physics.physics().shapeBody(c.shape()), rbB.body());
  part.setParent(nullptr, true);
  frames(1);
  EXPECT_EQ(c.attachedRigidbody(), nullptr) << "static on its own";
}

TEST_F(ColliderTest, DisabledColliderIsNotHitAndComesBack) {
  GameObject& wall = object("Wall", glm::vec3(5.0f, 0.0f, 0.0f));
  BoxCollider& c = box(wall, glm::vec3(1.0f));
  // Disabling drops the physics shape itself, leaving a null handle, and enabling makes a shape
  // that can be hit again at the old distance.
  c.setEnabled(false);
  EXPECT_TRUE(c.shape().isNull());
  EXPECT_LT(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 0.0f);
  c.setEnabled(true);
  EXPECT_NEAR(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 4.5f, 1e-4f);
  wall.setActive(false);
  EXPECT_LT(rayDistance(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 0.0f);
}

TEST_F(ColliderTest, RaycastNamesColliderAndRigidbodyAndFollowsTheRules) {
  GameObject& saw = object("Saw", glm::vec3(0.0f, 5.0f, 0.0f));
  saw.setTag("Trap");
  auto& rb = saw.addComponent<Rigidbody>();
  // Kinematic, so the saw stays at y = 5 without falling; its lower face is then at 4.5 and the
  // normal points back down the ray.
  rb.isKinematic = true;
  BoxCollider& blade = box(saw, glm::vec3(1.0f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(world, glm::vec3(0.0f), glm::vec3(0, 1, 0), 10.0f, hit));
  EXPECT_EQ(hit.collider, &blade);
  EXPECT_EQ(hit.gameObject, &saw);
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_TRUE(hit.collider->gameObject().compareTag("Trap"));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, -1.0f, 1e-5f);
  RaycastHit untouched;
  // A marker value that the failed casts below must leave alone.
  untouched.distance = 123.0f;
  // The face is 4.5 away, so a reach of 4.4 falls just short; a ray of zero length hits nothing
  // either.
  EXPECT_FALSE(Physics::raycast(world, glm::vec3(0.0f), glm::vec3(0, 1, 0), 4.4f, untouched));
  EXPECT_FALSE(Physics::raycast(world, glm::vec3(0.0f), glm::vec3(0, 1, 0), 0.0f, untouched));
  EXPECT_FALSE(Physics::raycast(world, glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0, 1, 0), 10.0f, untouched))
      << "starts inside";
  EXPECT_EQ(untouched.distance, 123.0f);
  // A world without a PhysicsSystem answers a raycast with a plain miss.
  World bare;
  EXPECT_FALSE(Physics::raycast(bare, glm::vec3(0.0f), glm::vec3(0, 1, 0), 10.0f, untouched));
}

}  // namespace
}  // namespace engine::test
