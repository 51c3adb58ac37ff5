#pragma once

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine::test {

/// One report with the step it came from.
struct Recorded {
  std::uint64_t step;
  ContactEvent event;
};

/// A world plus builders for the usual test bodies and a recorder of every report.
class PhysicsScene : public ::testing::Test {
 protected:
  explicit PhysicsScene(const WorldSettings& settings = {}) : world(settings) {}

  BodyId body(BodyType type, glm::vec3 position, float mass = 1.0f) {
    BodyDef def;
    def.type = type;
    def.pose.position = position;
    def.mass = mass;
    return world.createBody(def);
  }
  ShapeId box(BodyId b, glm::vec3 halfExtents, bool trigger = false, glm::vec3 center = glm::vec3(0.0f)) {
    ShapeDef def;
    def.geometry = ShapeGeometry::box(halfExtents);
    def.trigger = trigger;
    def.center = center;
    return world.createShape(b, def);
  }
  ShapeId sphere(BodyId b, float radius, bool trigger = false, glm::vec3 center = glm::vec3(0.0f)) {
    ShapeDef def;
    def.geometry = ShapeGeometry::sphere(radius);
    def.trigger = trigger;
    def.center = center;
    return world.createShape(b, def);
  }
  /// A static floor whose top face is at y = 0.
  ShapeId floor() { return box(body(BodyType::Static, glm::vec3(0.0f, -0.5f, 0.0f)), glm::vec3(20.0f, 0.5f, 20.0f)); }

  void run(int steps) {
    for (int i = 0; i < steps; ++i) {
      ASSERT_TRUE(world.step(0.02f));
      for (const ContactEvent& e : world.events()) log.push_back({world.stepCount(), e});
    }
  }

  /// The reports about the pair (a, b), in order.
  std::vector<Recorded> about(ShapeId a, ShapeId b) const {
    if (b < a) std::swap(a, b);
    std::vector<Recorded> out;
    for (const Recorded& r : log) {
      if (r.event.shapeA == a && r.event.shapeB == b) out.push_back(r);
    }
    return out;
  }
  static std::vector<ContactEventType> types(const std::vector<Recorded>& rs) {
    std::vector<ContactEventType> out;
    for (const Recorded& r : rs) out.push_back(r.event.type);
    return out;
  }
  /// Reports of the last step only.
  std::vector<ContactEventType> lastStep(ShapeId a, ShapeId b) const {
    std::vector<ContactEventType> out;
    for (const Recorded& r : about(a, b)) {
      if (r.step == world.stepCount()) out.push_back(r.event.type);
    }
    return out;
  }

  PhysicsWorld world;
  std::vector<Recorded> log;
};

}  // namespace engine::test
