#pragma once

#include "engine/physics/PhysicsTypes.h"

namespace engine::physics_detail {

/// Broadphase group and mask of a collision object. Bullet pairs two objects only when each one's
/// group is in the other's mask, so the masks below encode which pairs exist at all:
/// - solid with solid: at least one of the two bodies is dynamic (static and kinematic colliders
///   never touch each other);
/// - a trigger with anything: at least one of the two bodies is not static (kinematic counts).
struct Filter {
  int group = 0;
  int mask = 0;
};

enum : int {
  kStaticSolid = 1 << 0,
  kKinematicSolid = 1 << 1,
  kDynamicSolid = 1 << 2,
  kStaticTrigger = 1 << 3,
  kKinematicTrigger = 1 << 4,
  kDynamicTrigger = 1 << 5,
  kMovingTriggers = kKinematicTrigger | kDynamicTrigger,
  kAllCategories = (1 << 6) - 1,
};

inline Filter filterFor(BodyType type, bool trigger) {
  if (trigger) {
    switch (type) {
      case BodyType::Static: return {kStaticTrigger, kKinematicSolid | kDynamicSolid | kMovingTriggers};
      case BodyType::Kinematic: return {kKinematicTrigger, kAllCategories};
      case BodyType::Dynamic: return {kDynamicTrigger, kAllCategories};
    }
  }
  switch (type) {
    case BodyType::Static: return {kStaticSolid, kDynamicSolid | kMovingTriggers};
    case BodyType::Kinematic: return {kKinematicSolid, kDynamicSolid | kStaticTrigger | kMovingTriggers};
    case BodyType::Dynamic: return {kDynamicSolid, kAllCategories};
  }
  return {};
}

}  // namespace engine::physics_detail
