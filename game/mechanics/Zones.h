#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Collider;
class GameObject;
class ParticleSystem;
struct Collision;
}

/// Keeps the body parts (objects tagged "Player") that touch a zone now, each once, and runs a
/// one-second check from the first qualifying part until the last one leaves.
class PlayerPartsZone : public PGBehaviour {
 public:
  /// Whether a body part touches the zone now (registered, so cut loose and alive when it came).
  bool HasPlayerParts() const;

 protected:
  /// Adds the part if the character is cut loose and alive; starts the check for the first one.
  void AddPart(engine::GameObject& part);
  void RemovePart(engine::GameObject& part);
  virtual engine::Routine Check() = 0;
  /// Room for every part of a character, so that contacts in play allocate nothing.
  void awake() override;

  std::vector<engine::Ref<engine::GameObject>> _playerParts;
  bool _isChecking = false;
};

/// A solid surface: resting on it for one second, cut loose and alive, wins the level.
class FinishZone : public PlayerPartsZone {
 public:
  engine::Ref<engine::ParticleSystem> confettiVFX;

 protected:
  void onCollisionStay(const engine::Collision& collision) override;
  void onCollisionExit(const engine::Collision& collision) override;
  engine::Routine Check() override { return CheckWin(); }

 private:
  engine::Routine CheckWin();
};

/// A trigger volume: a body part inside it for one second, cut loose and alive, loses the level.
class LoseZone : public PlayerPartsZone {
 protected:
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  engine::Routine Check() override { return CheckLose(); }

 private:
  engine::Routine CheckLose();
};

/// The level's play area. A character cut loose that comes to rest outside every finish zone (on
/// a ledge, a wall, a closed door), or that leaves the area (falls past the floor, is flung out),
/// loses: every level ends, through Game.Lose, within two seconds of that.
class PlayArea : public PGBehaviour {
 public:
  /// World x and y of the area's corners.
  glm::vec2 areaMin{-7.5f, -12.0f};
  glm::vec2 areaMax{7.5f, 16.0f};
  /// m: a body whose bones all stay this close to where they were counts as resting (a bone that
  /// only trembles in place, or a rope piece that shakes it, does not keep a level going).
  float restDistance = 0.05f;
  /// Seconds at rest off the finish, or out of the area, before the loss.
  float restSeconds = 1.0f;
  float outsideSeconds = 0.5f;

 protected:
  void awake() override;
  void start() override;
  void fixedUpdate() override;

 private:
  std::vector<engine::Ref<FinishZone>> _finishZones;
  /// Where the bones were when the body last moved.
  std::vector<glm::vec3> _restPose;
  float _restingFor = 0.0f;
  float _outsideFor = 0.0f;
};
