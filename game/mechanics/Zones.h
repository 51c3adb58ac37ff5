#pragma once

#include <vector>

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
 protected:
  /// Adds the part if the character is cut loose and alive; starts the check for the first one.
  void AddPart(engine::GameObject& part);
  void RemovePart(engine::GameObject& part);
  virtual engine::Routine Check() = 0;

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
