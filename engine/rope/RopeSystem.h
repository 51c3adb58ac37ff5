#pragma once

#include <vector>

#include "engine/core/System.h"
#include "engine/rope/RopeCollider.h"

namespace engine {

class Rope;
class RopeSolver;
class World;

/// Steps every enabled RopeSolver once per fixed step, before the physics step, so that what the
/// ropes hand to the bodies is in place when the bodies move.
class RopeSystem : public System {
 public:
  static constexpr int kOrder = 100;
  int order() const override { return kOrder; }
  void fixedStep(World& world, float dt) override;

  /// The world's rope system, added on first use.
  static RopeSystem& of(World& world);

 private:
  friend class Rope;
  friend class RopeSolver;

  // Components register while they are enabled, in that order (the order they step in).
  void add(Rope& rope);
  void remove(Rope& rope);
  void add(RopeSolver& solver);
  void remove(RopeSolver& solver);

  std::vector<Rope*> ropes_;
  std::vector<RopeSolver*> solvers_;
  std::vector<RopeCollider> colliders_;
};

}  // namespace engine
