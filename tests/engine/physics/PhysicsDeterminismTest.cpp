#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/physics/HumanRagdoll.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::test {
namespace {

/// A small level: a ragdoll dropped onto steps, a kinematic saw sweeping through it, a trigger.
/// Built into a world of its own or into one that has a past.
class Level {
 public:
  Level() : owned_(std::make_unique<PhysicsWorld>()), world(*owned_) { build(); }
  explicit Level(PhysicsWorld& into) : world(into) { build(); }

  void step(int i) {
    const float t = 0.02f * static_cast<float>(i);
    world.setBodyPose(saw, Pose{glm::vec3(-2.0f + 0.05f * static_cast<float>(i % 80), -0.2f, 0.0f),
                                glm::angleAxis(6.0f * t, glm::vec3(0.0f, 0.0f, 1.0f))});
    world.step(0.02f);
    const std::size_t stepStart = taggedLog.size();
    for (const ContactEvent& e : world.events()) {
      eventLog.push_back({static_cast<std::uint32_t>(e.type), e.shapeA.index, e.shapeB.index, static_cast<std::uint32_t>(i)});
      // The same reports by what they name, whatever slots the shapes got (which also decide
      // which side is A, and the order within a step).
      const auto a = static_cast<std::uint32_t>(e.shapeUserDataA);
      const auto b = static_cast<std::uint32_t>(e.shapeUserDataB);
      taggedLog.push_back({static_cast<std::uint32_t>(e.type), std::min(a, b), std::max(a, b), static_cast<std::uint32_t>(i)});
    }
    std::sort(taggedLog.begin() + static_cast<std::ptrdiff_t>(stepStart), taggedLog.end());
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

  /// Poses and velocities of every bone.
  std::vector<float> motion() const {
    std::vector<float> out = poses();
    for (BodyId b : ragdoll.bodies) {
      const glm::vec3 v = world.linearVelocity(b);
      const glm::vec3 w = world.angularVelocity(b);
      out.insert(out.end(), {v.x, v.y, v.z, w.x, w.y, w.z});
    }
    return out;
  }

  /// Every body back where it was built, standing still (what a game does between attempts).
  void putBack() {
    for (std::size_t i = 0; i < ragdoll.bodies.size(); ++i) {
      world.setBodyPose(ragdoll.bodies[i], startPoses_[i]);
      world.setLinearVelocity(ragdoll.bodies[i], glm::vec3(0.0f));
      world.setAngularVelocity(ragdoll.bodies[i], glm::vec3(0.0f));
    }
    world.setBodyPose(saw, Pose{});
  }

  void destroy() {
    for (BodyId b : all_) world.destroyBody(b);
    all_.clear();
  }

  std::unique_ptr<PhysicsWorld> owned_;
  PhysicsWorld& world;
  HumanRagdoll ragdoll;
  BodyId saw;
  std::vector<std::array<std::uint32_t, 4>> eventLog;
  std::vector<std::array<std::uint32_t, 4>> taggedLog;

 private:
  void build() {
    std::uint64_t tag = 1;
    for (int i = 0; i < 8; ++i) {
      BodyDef def;
      def.type = BodyType::Static;
      def.pose.position = glm::vec3(-3.0f + static_cast<float>(i) * 0.9f, -1.0f - 0.3f * static_cast<float>(i % 3), 0.0f);
      def.pose.rotation = glm::angleAxis(0.1f * static_cast<float>(i - 4), glm::vec3(0.0f, 0.0f, 1.0f));
      ShapeDef box;
      box.geometry = ShapeGeometry::box(glm::vec3(0.45f, 0.2f, 1.0f));
      box.userData = tag++;
      all_.push_back(world.createBody(def));
      world.createShape(all_.back(), box);
    }
    HumanRagdollSettings doll;
    doll.pose.position = glm::vec3(0.2f, 1.5f, 0.0f);
    doll.pose.rotation = glm::angleAxis(0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
    ragdoll = createHumanRagdoll(world, doll);
    for (std::size_t i = 0; i < ragdoll.bodies.size(); ++i) {
      all_.push_back(ragdoll.bodies[i]);
      startPoses_.push_back(world.bodyPose(ragdoll.bodies[i]));
      world.setShapeUserData(ragdoll.shapes[i], tag++);
    }
    BodyDef sawDef;
    sawDef.type = BodyType::Kinematic;
    saw = world.createBody(sawDef);
    all_.push_back(saw);
    ShapeDef blade;
    blade.geometry = ShapeGeometry::box(glm::vec3(0.4f, 0.05f, 0.05f));
    blade.userData = tag++;
    world.createShape(saw, blade);
    blade.rotation = glm::angleAxis(1.5707963f, glm::vec3(0.0f, 0.0f, 1.0f));
    blade.userData = tag++;
    world.createShape(saw, blade);
    BodyDef zoneDef;
    zoneDef.type = BodyType::Static;
    zoneDef.pose.position = glm::vec3(0.0f, -1.0f, 0.0f);
    ShapeDef zone;
    zone.geometry = ShapeGeometry::box(glm::vec3(4.0f, 0.5f, 1.0f));
    zone.trigger = true;
    zone.userData = tag++;
    all_.push_back(world.createBody(zoneDef));
    world.createShape(all_.back(), zone);
  }

  std::vector<BodyId> all_;
  std::vector<Pose> startPoses_;
};

/// Boxes in a heap with a hinge between two of them: a past for a world to forget.
std::vector<BodyId> buildHeap(PhysicsWorld& world, int count) {
  std::vector<BodyId> heap;
  BodyDef ground;
  ground.type = BodyType::Static;
  ground.pose.position = glm::vec3(0.5f, -2.5f, 0.0f);
  heap.push_back(world.createBody(ground));
  world.createShape(heap.back(), ShapeDef{.geometry = ShapeGeometry::box(glm::vec3(5.0f, 0.5f, 2.0f))});
  for (int i = 0; i < count; ++i) {
    BodyDef def;
    def.pose.position = glm::vec3(0.3f * static_cast<float>(i % 4), -1.5f + 0.55f * static_cast<float>(i / 4), 0.1f * static_cast<float>(i % 3));
    heap.push_back(world.createBody(def));
    world.createShape(heap.back(), ShapeDef{.geometry = ShapeGeometry::box(glm::vec3(0.25f))});
  }
  HingeJointDef hinge;
  hinge.bodyA = heap[1];
  hinge.bodyB = heap[2];
  hinge.anchor = world.bodyPose(heap[1]).position + glm::vec3(0.15f, 0.0f, 0.0f);
  world.createHingeJoint(hinge);
  return heap;
}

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

// A level's steps after a reset of the simulation state must not depend on what the world went
// through before: bodies added and removed, slots reused, contacts and warm starts of earlier
// play, bodies that changed type, a broadphase that grew and shrank.
TEST(PhysicsDeterminismTest, AfterAResetTheStepsDoNotDependOnTheWorldsPast) {
  struct History {
    const char* name;
    /// Builds the level into `world` (after whatever past the case gives it).
    std::function<std::unique_ptr<Level>(PhysicsWorld& world)> make;
  };
  auto playFor = [](Level& level, int steps) {
    for (int i = 0; i < steps; ++i) level.step(i);
  };
  const std::vector<History> histories = {
      {"a fresh world", [](PhysicsWorld& w) { return std::make_unique<Level>(w); }},
      {"a heap built, stepped and destroyed first",
       [](PhysicsWorld& w) {
         std::vector<BodyId> heap = buildHeap(w, 24);
         for (int i = 0; i < 60; ++i) w.step(0.02f);
         for (BodyId b : heap) w.destroyBody(b);
         return std::make_unique<Level>(w);
       }},
      {"the level played and destroyed, then built again",
       [&](PhysicsWorld& w) {
         Level earlier(w);
         playFor(earlier, 150);
         earlier.destroy();
         return std::make_unique<Level>(w);
       }},
      {"a heap destroyed after the level was built, before any step",
       [](PhysicsWorld& w) {
         std::vector<BodyId> heap = buildHeap(w, 12);
         auto level = std::make_unique<Level>(w);
         for (BodyId b : heap) w.destroyBody(b);
         return level;
       }},
      {"the level played, its bones made kinematic and dynamic again, then put back",
       [&](PhysicsWorld& w) {
         auto level = std::make_unique<Level>(w);
         playFor(*level, 150);
         for (BodyId b : level->ragdoll.bodies) w.setBodyType(b, BodyType::Kinematic);
         for (BodyId b : level->ragdoll.bodies) w.setBodyType(b, BodyType::Dynamic);
         playFor(*level, 20);
         level->putBack();
         level->eventLog.clear();
         level->taggedLog.clear();
         return level;
       }},
  };
  constexpr int kSteps = 250;
  std::vector<std::vector<float>> reference;
  std::vector<std::array<std::uint32_t, 4>> referenceEvents;
  for (const History& h : histories) {
    SCOPED_TRACE(h.name);
    PhysicsWorld world;
    std::unique_ptr<Level> level = h.make(world);
    world.resetSimulationState();
    std::vector<std::vector<float>> run;
    for (int i = 0; i < kSteps; ++i) {
      level->step(i);
      run.push_back(level->motion());
    }
    if (reference.empty()) {
      reference = run;
      referenceEvents = level->taggedLog;
      ASSERT_FALSE(referenceEvents.empty());
      continue;
    }
    int firstDifference = -1;
    for (int i = 0; i < kSteps && firstDifference < 0; ++i) {
      if (!bitIdentical(run[static_cast<std::size_t>(i)], reference[static_cast<std::size_t>(i)])) firstDifference = i;
    }
    EXPECT_EQ(firstDifference, -1) << "the bones' motion first differs at step " << firstDifference;
    // Contacts of the past end in the first step; every other report is the fresh world's.
    std::erase_if(level->taggedLog, [](const std::array<std::uint32_t, 4>& e) {
      const auto type = static_cast<ContactEventType>(e[0]);
      return e[3] == 0 && (type == ContactEventType::ContactExit || type == ContactEventType::TriggerExit);
    });
    EXPECT_EQ(level->taggedLog, referenceEvents);
  }
}

}  // namespace
}  // namespace engine::test
