#pragma once

#include <vector>

#include "engine/rope/RopeCollider.h"

namespace engine {

/// Hands the rope system, once per fixed step, the solids its ropes collide with (world space).
/// The physics bridge may provide one to the world (world.provide<RopeColliderSource>(...));
/// without it ropes collide with nothing.
class RopeColliderSource {
 public:
  virtual ~RopeColliderSource() = default;
  /// Appends to `out`, which the caller has emptied; keep it free of allocations once warm.
  virtual void collectRopeColliders(std::vector<RopeCollider>& out) = 0;
};

}  // namespace engine
