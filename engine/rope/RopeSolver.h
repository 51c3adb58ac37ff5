#pragma once

#include <span>

#include "engine/core/Component.h"
#include "engine/rope/RopeSettings.h"
#include "engine/rope/RopeWorld.h"

namespace engine {

/// Simulates the ropes under its object (each rope goes to its nearest solver above it) in its own
/// space: moving the solver's object carries its ropes along, while moving it under another parent
/// with its world placement kept changes nothing.
class RopeSolver : public Component {
 public:
  /// False, with an error line, when a setting is out of range (nothing changes then).
  bool setSettings(const RopeSettings& settings) { return world_.setSettings(settings); }
  const RopeSettings& settings() const { return world_.settings(); }

  RopeWorld& ropeWorld() { return world_; }
  const RopeWorld& ropeWorld() const { return world_; }
  /// Where its object is: the pose its ropes' space takes at the next step.
  RopePose worldPose() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class RopeSystem;

  void step(float dt, std::span<const RopeCollider> colliders);

  RopeWorld world_;
};

}  // namespace engine
