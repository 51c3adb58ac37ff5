#pragma once

#include <cstdint>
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
/// (position-consistent coupling): the rope never drifts off the body. The physics step leaves the
/// body with the step's average velocity; what the rope's last substep had beyond it is carried
/// into the next step's prediction, so a swing keeps its energy. The rope solves with the mass and
/// inertia the link reports, and the link must give the impulse to a body of that mass: anything
/// else over- or under-corrects every step.
///
/// Nothing it hands back is non-finite or larger than stopping the body and throwing it at
/// RopeSettings::maxAnchorSpeed would need; a body whose state is not finite, or is beyond any
/// place or speed a level can have, is let go for the step.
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

  /// What the world remembers of a body from one step to the next.
  struct BodyMemory {
    RopeBodyLink* link = nullptr;  ///< compared, never dereferenced
    glm::vec3 lead{0.0f};
    uint64_t step = 0;
  };

  int acquireProxy(RopeBodyLink* link);
  /// The body was (re)bound this step: what was remembered of it does not apply.
  void forgetLead(int proxy);
  void predictProxies(float h, float dt, bool first);
  void finishProxySubstep(float h);
  void handBackImpulses(float dt);
  void remember(const RopeBodyProxy& body, const glm::vec3& lead);

  RopeSettings settings_;
  RopePose space_;
  std::vector<RopeSimulation*> ropes_;
  std::vector<RopeBodyProxy> proxies_;
  std::vector<BodyMemory> memory_;
  std::vector<RopePreparedCollider> colliders_;
  /// Steps taken; memory from any step but the last one is stale.
  uint64_t steps_ = 0;
  bool warnedBadCollider_ = false;
  bool warnedBadBody_ = false;
  bool warnedBadImpulse_ = false;
};

}  // namespace engine
