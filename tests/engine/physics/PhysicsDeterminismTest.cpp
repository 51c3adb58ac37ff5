#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "engine/physics/HumanRagdoll.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::test {
namespace {

/// A small level: a ragdoll dropped onto steps, a kinematic saw sweeping through it, a trigger.
class Level {
 public:
  Level() {
    for (int i = 0; i < 8; ++i) {
      BodyDef def;
      def.type = BodyType::Static;
      def.pose.position = glm::vec3(-3.0f + static_cast<float>(i) * 0.9f, -1.0f - 0.3f * static_cast<float>(i % 3), 0.0f);
      def.pose.rotation = glm::angleAxis(0.1f * static_cast<float>(i - 4), glm::vec3(0.0f, 0.0f, 1.0f));
      ShapeDef box;
      box.geometry = ShapeGeometry::box(glm::vec3(0.45f, 0.2f, 1.0f));
      world.createShape(world.createBody(def), box);
    }
    HumanRagdollSettings doll;
    doll.pose.position = glm::vec3(0.2f, 1.5f, 0.0f);
    doll.pose.rotation = glm::angleAxis(0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
    ragdoll = createHumanRagdoll(world, doll);
    BodyDef sawDef;
    sawDef.type = BodyType::Kinematic;
    saw = world.createBody(sawDef);
    ShapeDef blade;
    blade.geometry = ShapeGeometry::box(glm::vec3(0.4f, 0.05f, 0.05f));
    world.createShape(saw, blade);
    blade.rotation = glm::angleAxis(1.5707963f, glm::vec3(0.0f, 0.0f, 1.0f));
    world.createShape(saw, blade);
    BodyDef zoneDef;
    zoneDef.type = BodyType::Static;
    zoneDef.pose.position = glm::vec3(0.0f, -1.0f, 0.0f);
    ShapeDef zone;
    zone.geometry = ShapeGeometry::box(glm::vec3(4.0f, 0.5f, 1.0f));
    zone.trigger = true;
    world.createShape(world.createBody(zoneDef), zone);
  }

  void step(int i) {
    const float t = 0.02f * static_cast<float>(i);
    world.setBodyPose(saw, Pose{glm::vec3(-2.0f + 0.05f * static_cast<float>(i % 80), -0.2f, 0.0f),
                                glm::angleAxis(6.0f * t, glm::vec3(0.0f, 0.0f, 1.0f))});
    world.step(0.02f);
    for (const ContactEvent& e : world.events()) {
      eventLog.push_back({static_cast<std::uint32_t>(e.type), e.shapeA.index, e.shapeB.index, static_cast<std::uint32_t>(i)});
    }
  }

  std::vector<float> poses() const {
    std::vector<float> out;
    for (BodyId b : ragdoll.bodies) {
      const Pose p = world.bodyPose(b);
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
                             p.rotation.w});
    }
    return out;
  }

  PhysicsWorld world;
  HumanRagdoll ragdoll;
  BodyId saw;
  std::vector<std::array<std::uint32_t, 4>> eventLog;
};

bool bitIdentical(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(PhysicsDeterminismTest, SameInputsGiveBitIdenticalPosesAndReports) {
  auto first = std::make_unique<Level>();
  auto second = std::make_unique<Level>();
  // Interleaved, so that neither run sees a fresh process or fresh memory.
  for (int i = 0; i < 300; ++i) {
    first->step(i);
    second->step(i);
  }
  EXPECT_TRUE(bitIdentical(first->poses(), second->poses()));
  EXPECT_EQ(first->eventLog, second->eventLog);
  EXPECT_FALSE(first->eventLog.empty());

  // A third run after the others are gone.
  const std::vector<float> reference = first->poses();
  first.reset();
  second.reset();
  Level third;
  for (int i = 0; i < 300; ++i) third.step(i);
  EXPECT_TRUE(bitIdentical(reference, third.poses()));
}

TEST(PhysicsDeterminismTest, ADifferentInputGivesADifferentResult) {
  Level a, b;
  b.world.applyImpulse(b.ragdoll.body(HumanBone::Head), glm::vec3(1e-3f, 0.0f, 0.0f));
  for (int i = 0; i < 100; ++i) {
    a.step(i);
    b.step(i);
  }
  EXPECT_FALSE(bitIdentical(a.poses(), b.poses())) << "the comparison itself can tell runs apart";
}

}  // namespace
}  // namespace engine::test
