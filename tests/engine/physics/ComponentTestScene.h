/*
 * Shared scaffolding for the component tests: a fixture that owns a world with physics and builds
 * small scenes in it, and a behaviour that logs the collision and trigger hooks it receives. Tests
 * create objects through the fixture, advance time with whole frames, and then read the recorder's
 * log or query the physics system directly.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::test {

/// Writes down every physics report its object receives, naming the other side ("-" when it is
/// gone); `react` runs inside the hook, for handlers that change the world.
class Recorder final : public Behaviour {
 public:
  struct Entry {
    std::string what;
    std::string other;
    std::uint64_t frame;
  };
  std::vector<Entry> log;
  // May be left empty, in which case reports are only logged.
  std::function<void(const std::string& what, GameObject* other)> react;

  std::vector<std::string> whats() const {
    std::vector<std::string> out;
    for (const Entry& e : log) out.push_back(e.what + ":" + e.other);
    return out;
  }
  int count(const std::string& what, const std::string& other) const {
    int n = 0;
    // The conditional applies to the whole && expression, so an entry counts only when both the
    // hook and the other object's name match.
    for (const Entry& e : log) n += e.what == what && e.other == other ? 1 : 0;
    return n;
  }

 protected:
  void onCollisionEnter(const Collision& c) override { add("enter", c.gameObject()); }
  void onCollisionStay(const Collision& c) override { add("stay", c.gameObject()); }
  void onCollisionExit(const Collision& c) override { add("exit", c.gameObject()); }
  // Trigger hooks receive a reference, so unlike the collision hooks they have no missing other
  // side to log as "-".
  void onTriggerEnter(Collider& other) override { add("tenter", &other.gameObject()); }
  void onTriggerExit(Collider& other) override { add("texit", &other.gameObject()); }

 private:
  void add(const std::string& what, GameObject* other) {
    // The entry is stored before `react` runs, so a handler that destroys objects cannot lose the
    // report or the other side's name, which is copied here.
    log.push_back({what, other ? other->name() : "-", world().time().frameCount});
    if (react) react(what, other);
  }
};

/// A world with a PhysicsSystem, stepped one fixed step per frame.
class ComponentScene : public ::testing::Test {
 protected:
  ComponentScene() : physics(world.addSystem<PhysicsSystem>()) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.runFrame(0.02);
  }
  GameObject& object(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
    GameObject& o = world.createObject(name, parent);
    // The position is local: with a parent given, it is an offset from that parent.
    o.transform().setLocalPosition(position);
    return o;
  }
  BoxCollider& box(GameObject& o, glm::vec3 size, bool trigger = false) {
    auto& c = o.addComponent<BoxCollider>();
    // The component already exists when its size is written, so the new size reaches the physics
    // world with the next sync or step.
    c.size = size;
    c.isTrigger = trigger;
    return c;
  }
  /// A static floor whose top is at y = 0.
  GameObject& floor() {
    // The box is 1 high and centred at -0.5, which puts its top at -0.5 + 0.5 = 0.
    GameObject& f = object("Floor", glm::vec3(0.0f, -0.5f, 0.0f));
    box(f, glm::vec3(40.0f, 1.0f, 40.0f));
    return f;
  }
  /// A dynamic unit cube.
  GameObject& crate(const std::string& name, glm::vec3 position) {
    GameObject& o = object(name, position);
    o.addComponent<Rigidbody>();
    box(o, glm::vec3(1.0f));
    return o;
  }

  // Must stay declared before `physics`: members are built in this order, and the reference is
  // bound to a system added to this world.
  World world;
  PhysicsSystem& physics;
};

}  // namespace engine::test
