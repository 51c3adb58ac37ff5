/*
 * Builds a jointed character hanging from a rope under a kinematic pin, and measures how the two
 * behave. The constructor makes the pin, the bones in table order with their joints, and last the
 * rope with its two attachments. From then on, the resolver hands the rope a recording link for
 * each body it is asked about, and the link forwards calls to the body while summing linear
 * impulses. A test moves the pin or the bones, advances with frame() or run(), then reads the
 * link, the bone speeds and the rope's stretch.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeBodyLink.h"
#include "engine/rope/RopeBodyResolver.h"
#include "engine/rope/RopeSolver.h"

namespace engine::ropetest {

/// Passes everything to a rigid body and adds up the impulses the rope hands it in a step.
class RecordingLink : public RopeBodyLink {
 public:
  // Holds a reference and doesn't own the body, so the link must not be used after the body is
  // destroyed.
  explicit RecordingLink(Rigidbody& body) : body_(body) {}
  Rigidbody& rigidbody() const { return body_; }

  glm::vec3 position() const override { return body_.position(); }
  glm::vec3 velocity() const override { return body_.velocity(); }
  float inverseMass() const override { return body_.inverseMass(); }
  void applyImpulse(const glm::vec3& impulse, const glm::vec3& point) override {
    // Checked before the impulse reaches the sum and the body. Once false, the flag stays false,
    // so one bad value in a long run still shows at the end.
    finite = finite && std::isfinite(impulse.x) && std::isfinite(impulse.y) && std::isfinite(impulse.z);
    impulse_ += impulse;
    body_.applyImpulse(impulse, point);
  }
  glm::quat rotation() const override { return body_.rotation(); }
  glm::vec3 angularVelocity() const override { return body_.angularVelocity(); }
  glm::mat3 inverseInertiaWorld() const override { return body_.inverseInertiaWorld(); }
  void applyAngularImpulse(const glm::vec3& impulse) override {
    // Angular impulses are checked and passed on but not summed, so takeImpulse() gives the linear
    // pull alone.
    finite = finite && std::isfinite(impulse.x) && std::isfinite(impulse.y) && std::isfinite(impulse.z);
    body_.applyAngularImpulse(impulse);
  }
  bool usesGravity() const override { return body_.usesGravity(); }

  /// The linear impulse of the last step, and starts the next.
  glm::vec3 takeImpulse() {
    // Reading clears the sum, so a call whose result is dropped starts a fresh measurement. Taken
    // once per frame and divided by 0.02 s it gives the mean force: 11.4 kg at rest needs about
    // 2.24 N s per frame, or 112 N.
    const glm::vec3 i = impulse_;
    impulse_ = glm::vec3(0.0f);
    return i;
  }
  bool finite = true;

 private:
  Rigidbody& body_;
  glm::vec3 impulse_{0.0f};
};

/// Ties ropes to the rigid body on the target (or above it), through a recording link.
class RecordingResolver : public RopeBodyResolver {
 public:
  RopeBodyLink* bodyFor(GameObject& target) override {
    // The nearest body wins, starting with the target itself; a target with no body on it or above
    // it gives null.
    for (GameObject* o = &target; o != nullptr; o = o->parent()) {
      if (Rigidbody* rb = o->getComponent<Rigidbody>()) {
        // Reuses the link made earlier for this body, so its impulses gather in one sum however
        // often the body is looked up.
        for (auto& link : links_) {
          if (&link->rigidbody() == rb) return link.get();
        }
        links_.push_back(std::make_unique<RecordingLink>(*rb));
        return links_.back().get();
      }
    }
    return nullptr;
  }
  RecordingLink* linkOf(const Rigidbody& body) {
    // Only looks, and never creates: null until bodyFor() has met this body.
    for (auto& link : links_) {
      if (&link->rigidbody() == &body) return link.get();
    }
    return nullptr;
  }

 private:
  // Raw pointers to the links are handed out, so each link is allocated on its own and stays put
  // when the vector grows.
  std::vector<std::unique_ptr<RecordingLink>> links_;
};

/// The game's character as its template builds it: eleven bones with the template's masses,
/// shapes, drags, joints and plane constraints, the spine carrying the rope's load (ropeLoadMass),
/// hung under a kinematic pin by the game's rope (30 particles of 0.02 kg, 2.9 m) with the
/// spine 3 m below the pin.
struct CharacterScene {
  struct Bone {
    const char* name;
    // A parent must stand earlier in the table, because the constructor reads its entry in bones
    // while making the child.
    int parent;  ///< index in the table, -1: the skin
    glm::vec3 local;
    float mass;
    int shape;  ///< 0 box, 1 sphere, 2 capsule
    glm::vec3 size;  ///< box: size; sphere: radius in x; capsule: radius, height
    int joint;  ///< 0 none, 1 character, 2 hinge
    float limits[4];  ///< character: low twist, high twist, swing 1, swing 2; hinge: min, max
  };
  static constexpr int kBones = 11;
  // The order is part of the interface, as callers pick bones by index (1 is the spine). The
  // spine's 0.36 cancels the hips' -0.36, which puts it exactly at the character's origin.
  static constexpr std::array<Bone, kBones> kTable{{
      {"Hips", -1, {0.0f, -0.36f, 0.0f}, 2.5f, 0, {0.36f, 0.26f, 0.24f}, 0, {}},
      {"Spine", 0, {0.0f, 0.36f, 0.0f}, 2.5f, 0, {0.42f, 0.46f, 0.26f}, 1, {-25, 25, 25, 25}},
      {"Head", 1, {0.0f, 0.42f, 0.0f}, 1.0f, 1, {0.19f, 0, 0}, 1, {-30, 30, 30, 30}},
      {"UpperArmL", 1, {-0.29f, 0.16f, 0.0f}, 0.5f, 2, {0.075f, 0.36f, 0}, 1, {-60, 60, 80, 80}},
      {"LowerArmL", 3, {0.0f, -0.36f, 0.0f}, 0.4f, 2, {0.065f, 0.34f, 0}, 2, {-5, 130}},
      {"UpperArmR", 1, {0.29f, 0.16f, 0.0f}, 0.5f, 2, {0.075f, 0.36f, 0}, 1, {-60, 60, 80, 80}},
      {"LowerArmR", 5, {0.0f, -0.36f, 0.0f}, 0.4f, 2, {0.065f, 0.34f, 0}, 2, {-5, 130}},
      {"UpperLegL", 0, {-0.11f, -0.12f, 0.0f}, 1.0f, 2, {0.09f, 0.45f, 0}, 1, {-40, 60, 45, 45}},
      {"LowerLegL", 7, {0.0f, -0.45f, 0.0f}, 0.8f, 2, {0.08f, 0.45f, 0}, 2, {-120, 5}},
      {"UpperLegR", 0, {0.11f, -0.12f, 0.0f}, 1.0f, 2, {0.09f, 0.45f, 0}, 1, {-40, 60, 45, 45}},
      {"LowerLegR", 9, {0.0f, -0.45f, 0.0f}, 0.8f, 2, {0.08f, 0.45f, 0}, 2, {-120, 5}},
  }};
  // The sum of the masses in kTable, kept by hand: change it together with them.
  static constexpr float kTotalMass = 11.4f;
  // Leaves movement in x and y and rotation about z, the axis the joints below turn on.
  static constexpr uint32_t kPlane = kFreezePositionZ | kFreezeRotationX | kFreezeRotationY;

  // Declared ahead of the references below, whose initialisers call it.
  World world;
  PhysicsSystem& physics = world.addSystem<PhysicsSystem>();
  RecordingResolver resolver;
  GameObject& pin = world.createObject("Pin");
  GameObject& solverObject = world.createObject("RopeSolver");
  GameObject* ropeObject = nullptr;
  Rope* rope = nullptr;
  RopeAttachment* top = nullptr;
  RopeAttachment* bottom = nullptr;
  GameObject& character = world.createObject("Character");
  std::array<GameObject*, kBones> bones{};

  explicit CharacterScene(glm::vec3 pinAt = {0.0f, 7.0f, 0.0f}, bool shareLoad = true) {
    world.provide<RopeBodyResolver>(&resolver);
    pin.transform().setPosition(pinAt);
    Rigidbody& pinBody = pin.addComponent<Rigidbody>();
    pinBody.isKinematic = true;
    pinBody.constraints = kPlane;
    solverObject.transform().setPosition(pinAt);
    solverObject.addComponent<RopeSolver>();
    character.transform().setPosition(pinAt - glm::vec3(0.0f, 3.0f, 0.0f));
    GameObject& skin = world.createObject("_Skin", &character);
    for (int i = 0; i < kBones; ++i) {
      const Bone& b = kTable[static_cast<size_t>(i)];
      GameObject& o = world.createObject(b.name, b.parent < 0 ? &skin : bones[static_cast<size_t>(b.parent)]);
      o.transform().setLocalPosition(b.local);
      // Stored before the next bones are made, since they look up their parent here.
      bones[static_cast<size_t>(i)] = &o;
      Rigidbody& rb = o.addComponent<Rigidbody>();
      rb.mass = b.mass;
      rb.drag = 1.0f;
      rb.angularDrag = 2.0f;
      rb.constraints = kPlane;
      // This value isn't the load the rope ends up with: the character tests read 11.4, the sum of
      // the joined bodies, with it at 11.1, and the spine's own 2.5 with it at 0.
      if (i == 1 && shareLoad) rb.ropeLoadMass = 11.1f;  // the template's value
      if (b.shape == 0) {
        o.addComponent<BoxCollider>().size = b.size;
      } else if (b.shape == 1) {
        o.addComponent<SphereCollider>().radius = b.size.x;
      } else {
        auto& c = o.addComponent<CapsuleCollider>();
        c.radius = b.size.x;
        c.height = b.size.y;
        // Puts the bone's origin at the capsule's upper end, where its joint is. An upper arm 0.36
        // high is centred at -0.18 and ends at -0.36, just where the lower arm starts.
        c.center = glm::vec3(0.0f, -0.5f * b.size.y, 0.0f);
      }
      if (b.joint == 1) {
        auto& j = o.addComponent<CharacterJoint>();
        j.connectedBody = bones[static_cast<size_t>(b.parent)]->getComponent<Rigidbody>();
        j.axis = {0.0f, 0.0f, 1.0f};
        j.swingAxis = {0.0f, 1.0f, 0.0f};
        j.lowTwistLimit = b.limits[0];
        j.highTwistLimit = b.limits[1];
        j.swing1Limit = b.limits[2];
        j.swing2Limit = b.limits[3];
      } else if (b.joint == 2) {
        auto& j = o.addComponent<HingeJoint>();
        j.connectedBody = bones[static_cast<size_t>(b.parent)]->getComponent<Rigidbody>();
        j.axis = {0.0f, 0.0f, 1.0f};
        j.useLimits = true;
        j.limits = JointLimits{b.limits[0], b.limits[1]};
      }
    }
    ropeObject = &world.createObject("Rope", &solverObject);
    rope = &ropeObject->addComponent<Rope>();
    Rope::Settings settings;
    settings.particleMass = 0.02f;
    settings.radius = 0.05f;
    // Set before build(), so that the rope is built with these values.
    rope->setSettings(settings);
    rope->build();
    top = &ropeObject->addComponent<RopeAttachment>();
    top->setTarget(&pin);
    bottom = &ropeObject->addComponent<RopeAttachment>();
    bottom->setType(RopeAttachmentType::Dynamic);
    bottom->setParticles({-1});
    // Needs the bones, so it comes after the loop. The target is the spine, whose body carries the
    // load.
    bottom->setTarget(&bone(1));
  }

  GameObject& bone(int i) const { return *bones[static_cast<size_t>(i)]; }
  Rigidbody& spine() const { return *bone(1).getComponent<Rigidbody>(); }
  // Null until the rope has asked the resolver for the spine's body, so run at least a frame
  // first.
  RecordingLink* spineLink() { return resolver.linkOf(spine()); }

  void frame() { world.runFrame(0.02); }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.5 s gives 25 frames even if the division lands
    // just under 25.
    const int frames = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < frames; ++i) frame();
  }
  float fastestBone() const {
    float fastest = 0.0f;
    // Every bone must still exist and have its body; don't call this after a test has destroyed
    // one.
    for (GameObject* b : bones) fastest = std::max(fastest, glm::length(b->getComponent<Rigidbody>()->velocity()));
    return fastest;
  }
  /// Sum of the element lengths over the rest length, minus one; and the worst element.
  float stretch() const {
    const RopeSimulation& s = *rope->simulation();
    float length = 0.0f;
    for (const RopeElement& e : s.elements()) {
      length += glm::distance(s.particles()[e.first].position, s.particles()[e.second].position);
    }
    // Elements adding up to 2.987 over a rest length of 2.9 give 0.03. A rope shorter than at rest
    // gives a negative value.
    return length / s.restLength() - 1.0f;
  }
  float worstElement() const {
    const RopeSimulation& s = *rope->simulation();
    // Starting at zero means shortened elements don't count. A long element next to a short one
    // cancels out in stretch() but shows up here: 0.11 over a rest length of 0.10 gives 0.1.
    float worst = 0.0f;
    for (const RopeElement& e : s.elements()) {
      worst = std::max(worst, glm::distance(s.particles()[e.first].position, s.particles()[e.second].position) /
                                      e.restLength - 1.0f);
    }
    return worst;
  }
};

}  // namespace engine::ropetest
