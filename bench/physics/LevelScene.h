#pragma once

#include <array>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/HumanRagdoll.h"
#include "engine/physics/PhysicsWorld.h"

/// The benchmark's level, as plain data so that the bridge and raw Bullet build the same world:
/// 40 static boxes (one of them a trigger volume), an 11-bone ragdoll hanging from a kinematic
/// pin by its spine, and two kinematic saws (one blade each, or two crossed blades forming a
/// compound) spinning while they travel back and forth along a line through the ragdoll's legs.
namespace level {

struct StaticBox {
  glm::vec3 center;
  glm::vec3 halfExtents;
  float angleZ;
  bool trigger;
};

std::vector<StaticBox> staticBoxes();

/// Above the head (which reaches 3.96), so that the pin's sphere does not push it.
inline constexpr glm::vec3 kPin{0.0f, 4.15f, 0.0f};
inline constexpr float kPinRadius = 0.15f;
/// The ragdoll's own frame (its pelvis), placed so that the spine's top is just below the pin.
inline constexpr glm::vec3 kRagdollAt{0.0f, 3.4f, 0.0f};
inline constexpr glm::vec3 kBladeHalfExtents{0.45f, 0.45f, 0.05f};
inline constexpr glm::vec3 kCrossedBladeHalfExtents{0.5f, 0.06f, 0.06f};

/// The pose of saw `index` (0 or 1) after `step` fixed steps.
engine::Pose sawPose(int index, long step);

/// The bench's scene in a PhysicsWorld.
struct BridgeScene {
  /// crossedBlades: each saw is a compound of two blades instead of one square blade.
  explicit BridgeScene(bool crossedBlades = false);
  /// Moves the saws, then one fixed step.
  void step();
  engine::PhysicsWorld world;
  engine::HumanRagdoll ragdoll;
  engine::BodyId pin;
  std::array<engine::BodyId, 2> saws;
  long steps = 0;
};

}  // namespace level
