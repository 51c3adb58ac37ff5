#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/HumanRagdoll.h"

namespace engine {

class GameObject;
class World;

/// Moves its object like a level's saw: a full turn about its local z axis every 1/turnsPerSecond
/// seconds, and back and forth between `from` and `to` (world points) at `speed` units per second,
/// in game time, once per frame.
class TestSawMotion final : public Behaviour {
 public:
  glm::vec3 from{-3.0f, 0.0f, 0.0f};
  glm::vec3 to{3.0f, 0.0f, 0.0f};
  float speed = 2.0f;
  float turnsPerSecond = 1.0f;

 protected:
  void update() override;
};

/// Where the pieces of the physics test scene go.
struct PhysicsTestSceneSettings {
  glm::vec3 pinAt{0.0f, 4.0f, 0.0f};
  /// The ragdoll's pelvis this far below the pin; the spine's top is 0.36 above the pelvis, so the
  /// default hangs it right under the pin.
  float ragdollDrop = 0.4f;
  /// The spine hangs from the pin by a character joint at the pin; off: nothing holds the ragdoll
  /// (a rope may take over).
  bool hangFromPin = true;
  float ragdollMass = 10.0f;
  /// The saw's path, relative to the pelvis; by default under the feet, through the volume.
  glm::vec3 sawFrom{-3.0f, -1.2f, 0.0f};
  glm::vec3 sawTo{3.0f, -1.2f, 0.0f};
  float sawSpeed = 2.0f;
};

/// A level in miniature, built from components the way a template copy is: a kinematic pin
/// (tag "Pin"), an 11-bone ragdoll whose bones (tag "Player", each with a Rigidbody, a
/// CapsuleCollider and a joint to its parent bone) nest like a skeleton under the pelvis, a solid
/// finish surface below it (its top 1.7 below the pelvis, the feet 0.65 below), a trigger volume
/// around the feet, and a spinning kinematic saw (tag "Trap", a 0.5 square blade) travelling
/// through the volume. The pin's collider is a trigger, so that the head right under it is not
/// pushed.
struct PhysicsTestScene {
  GameObject* root = nullptr;
  GameObject* pin = nullptr;
  std::array<GameObject*, kHumanBoneCount> bones{};
  GameObject* finish = nullptr;
  GameObject* zone = nullptr;
  GameObject* saw = nullptr;

  GameObject& bone(HumanBone b) const { return *bones[static_cast<std::size_t>(b)]; }
};

/// Builds the scene under one new root object. The world needs a PhysicsSystem.
PhysicsTestScene buildPhysicsTestScene(World& world, const PhysicsTestSceneSettings& settings = {});

}  // namespace engine
