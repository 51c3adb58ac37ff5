#pragma once

#include <span>
#include <vector>

#include "engine/rope/RopeBodyProxy.h"
#include "engine/rope/RopeCollider.h"
#include "engine/rope/RopeContact.h"
#include "engine/rope/RopePose.h"
#include "engine/rope/RopeSettings.h"

namespace engine {

class RopeBodyLink;
class RopeSimulation;

/// Steps the ropes added to it, in one simulation space, with substeps (XPBD). Bodies that
/// dynamic ties ride on are shared by all of its ropes within a step.
///
/// A body is handed back an impulse that puts it, after the physics step, where the rope left it
/// (position-consistent coupling): the rope never drifts off the body, at the price of momentum
/// being shared only approximately while the rope jerks.
class RopeWorld {
 public:
  explicit RopeWorld(const RopeSettings& settings = {});
  /// Ropes still in the world are taken out of it (they survive).
  ~RopeWorld();
  RopeWorld(const RopeWorld&) = delete;
  RopeWorld& operator=(const RopeWorld&) = delete;

  /// False, with an error line naming the setting, when a value is out of range; nothing changes then.
  bool setSettings(const RopeSettings& settings);
  const RopeSettings& settings() const { return settings_; }

  /// Adds a rope (not owned), taking it out of the world it was in. Ropes step in the order added.
  void addRope(RopeSimulation& rope);
  void removeRope(RopeSimulation& rope);
  /// Takes every rope out (they survive).
  void clearRopes();
  size_t ropeCount() const { return ropes_.size(); }

  /// Where the simulation space sits in the world. Moving it carries every particle along rigidly;
  /// setting the pose it already has (as after a re-parent that keeps world placement) moves nothing.
  void setSpacePose(const RopePose& pose);
  /// Declares where the space is without moving any particle (a solver taking over its ropes).
  void resetSpacePose(const RopePose& pose) { space_ = pose; }
  const RopePose& spacePose() const { return space_; }

  /// Advances every rope by `dt` seconds against `colliders` (world space, for this step only), then
  /// hands the rope's pull to the dynamic bodies as impulses. Call it before the physics step.
  /// A step of zero or less does nothing.
  void step(float dt, std::span<const RopeCollider> colliders = {});

 private:
  friend class RopeSimulation;

  int acquireProxy(RopeBodyLink* link);
  void predictProxies(float h, float dt, bool first);
  void finishProxySubstep(float h);
  void handBackImpulses(float dt);

  RopeSettings settings_;
  RopePose space_;
  std::vector<RopeSimulation*> ropes_;
  std::vector<RopeBodyProxy> proxies_;
  std::vector<RopePreparedCollider> colliders_;
  bool warnedBadCollider_ = false;
  bool warnedBadBody_ = false;
};

}  // namespace engine
