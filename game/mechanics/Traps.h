#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Collider;
class MeshRenderer;
struct Collision;
}

/// Kills the character when one of its body parts touches the trap's solid collider.
class Trap : public PGBehaviour {
 public:
  /// No more collisions or rope cuts; the trap turns grey (its renderer's own materials).
  void StopTrap();

 protected:
  void awake() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<engine::Collider> _collider;
  engine::Ref<engine::MeshRenderer> _renderer;
};

/// A trigger at the end of a track that leads into danger: the pin falls off the first time.
class TrapTracksEnd : public PGBehaviour {
 public:
  bool alreadyUsed = false;

 protected:
  void onTriggerEnter(engine::Collider& other) override;
};

/// Spins a saw without end and moves it back and forth along its path at constant speed.
class SawAnimation : public PGBehaviour {
 public:
  float rotateSpeed = 1.0f;  ///< seconds per full turn
  std::vector<glm::vec3> pathPos;  ///< in the parent's local space; the start is put in front
  float moveSpeed = 1.0f;  ///< units per second

  void Rotate();
  void MoveToNextPos();
  void StopAnimation();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  int _currentIndexPos = 0;
  int _pathDirection = 1;
};
