#pragma once

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/System.h"
#include "engine/core/World.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeBodyLink.h"
#include "engine/rope/RopeColliderSource.h"
#include "engine/rope/RopeSolver.h"
#include "engine/rope/RopeSystem.h"

namespace engine::ropetest {

/// A point-mass rigid body as a component, moved by FakePhysics the way the physics step moves
/// bodies (after the rope step, velocity then position).
class FakeBody : public Component, public RopeBodyLink {
 public:
  explicit FakeBody(float mass) : mass_(mass) {}
  glm::vec3 position() const override { return const_cast<FakeBody*>(this)->transform().position(); }
  glm::vec3 velocity() const override { return velocity_; }
  float inverseMass() const override { return 1.0f / mass_; }
  void applyImpulse(const glm::vec3& impulse, const glm::vec3&) override { velocity_ += impulse / mass_; }
  void setVelocity(const glm::vec3& v) { velocity_ = v; }

  void integrate(float dt) {
    velocity_ += glm::vec3(0.0f, -9.81f, 0.0f) * dt;
    transform().setPosition(transform().position() + velocity_ * dt);
  }

 private:
  glm::vec3 velocity_{0.0f};
  float mass_;
};

/// Steps every FakeBody after the rope system, as the physics system would.
class FakePhysics : public System {
 public:
  int order() const override { return 200; }
  void fixedStep(World& world, float dt) override {
    for (FakeBody* b : world.findAll<FakeBody>()) b->integrate(dt);
  }
};

/// A collider source as the physics bridge would provide: one floor at y = -2.
class Floor : public RopeColliderSource {
 public:
  void collectRopeColliders(std::vector<RopeCollider>& out) override {
    out.push_back(RopeCollider::box({0.0f, -2.0f, 0.0f}, {1, 0, 0, 0}, {3.0f, 0.1f, 1.0f}));
  }
};

/// The game's hanging setup as objects: a solver, a pin, a rope under the solver held by the pin
/// (attachment 0) and with a second attachment (1) for the character.
struct HangingScene {
  World world;
  GameObject& solverObject = world.createObject("Solver");
  RopeSolver& solver = solverObject.addComponent<RopeSolver>();
  GameObject& pin = world.createObject("Pin");
  GameObject& ropeObject = world.createObject("Rope", &solverObject);
  Rope* rope = nullptr;
  RopeAttachment* top = nullptr;
  RopeAttachment* bottom = nullptr;

  HangingScene() {
    world.addSystem<FakePhysics>();
    Rope& r = ropeObject.addComponent<Rope>();
    RopeAttachment& a0 = ropeObject.addComponent<RopeAttachment>();
    RopeAttachment& a1 = ropeObject.addComponent<RopeAttachment>();
    a0.setTarget(&pin);
    a1.setParticles({-1});
    a1.setType(RopeAttachmentType::Dynamic);
    rope = &r;
    top = &a0;
    bottom = &a1;
  }
  void run(float seconds) {
    const int frames = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < frames; ++i) world.runFrame(0.02);
  }
};

}  // namespace engine::ropetest
