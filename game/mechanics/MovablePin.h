#pragma once

#include "engine/core/Ref.h"
#include "game/session/Game.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Collider;
class FingerSelectable;
class ParticleSystem;
class PathDrag;
class Rigidbody;
class RopeSolver;
}

/// The pin holding the rope's upper end; dragged along the track while the level is played.
class MovablePin : public PGBehaviour {
 public:
  engine::Ref<engine::FingerSelectable> pinSelectable;
  engine::Ref<engine::PathDrag> pinDrag;
  engine::Ref<engine::ParticleSystem> cutVFX;
  engine::Ref<engine::ParticleSystem> spikesVFX;

  /// Selection follows the game state: on only while Playing.
  void ActivateDrag(Game::States gameState);
  void DeactivateDrag();
  /// Bound to the selection of the pin: the first touch ends the drag tutorial.
  void OnDragSelectedAction();
  /// Falls off the track and drops the rope.
  void DetachFromTracks();

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::RopeSolver> _ropeSolver;
};

/// A trigger volume over part of the track: while the pin is inside, the cut button is shown.
class CanCutArea : public PGBehaviour {
 public:
  bool isTuto = false;

  void EnableArea(Game::States state);

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  engine::Ref<engine::Collider> _collider;
};
