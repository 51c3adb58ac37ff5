#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class GameObject;
class ParticleSystem;
struct Collision;
}
class SawAnimation;
class Trap;

/// Something a switch activates; placed on the object it acts upon.
class SwitchInteractionBase : public PGBehaviour {
 public:
  virtual void OnActivateAction() {}
};

/// A button in the level that the body presses by touching it; works once per level.
class SwitchElement : public PGBehaviour {
 public:
  std::vector<engine::Ref<SwitchInteractionBase>> interactWithItems;
  engine::Ref<engine::GameObject> switchVisual;

 protected:
  void awake() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<engine::ParticleSystem> _activateVFX;
  bool _alreadyActivated = false;
};

/// Opens a pair of doors by shrinking them sideways.
class DoorSwitchItem : public SwitchInteractionBase {
 public:
  engine::Ref<engine::GameObject> leftDoor;
  engine::Ref<engine::GameObject> rightDoor;
  void OnActivateAction() override;
};

/// Stops the trap (and the saw) on its own object.
class StopTrapsSwitchItem : public SwitchInteractionBase {
 public:
  void OnActivateAction() override;

 protected:
  void awake() override;

 private:
  engine::Ref<Trap> _trap;
  engine::Ref<SawAnimation> _saw;
};

/// Opens a wall and re-routes the pin's track: -2 appends the new points, -1 replaces the last
/// point and appends the rest, 0..n-1 overwrites from there (appending what runs past the end).
class TrackLockSwitchItem : public SwitchInteractionBase {
 public:
  engine::Ref<engine::GameObject> wall;
  int fromIndex = -2;
  std::vector<glm::vec3> newPoints;
  void OnActivateAction() override;
  /// The point edit alone (the table of fromIndex values), on any point list.
  static void ApplyPoints(std::vector<glm::vec3>& points, int& fromIndex, const std::vector<glm::vec3>& newPoints);
};
