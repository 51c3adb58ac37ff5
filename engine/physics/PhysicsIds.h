#pragma once

#include <compare>
#include <cstdint>

namespace engine {

/// Generational handle into one of the physics world's pools. The all-zero value means "none";
/// a handle whose slot was freed (and perhaps reused) no longer matches the slot's generation, so
/// a stale handle is detected and refused, never followed.
template <class Tag>
struct PhysicsHandle {
  std::uint32_t index = 0;
  /// 0 only for the null handle: live slots always carry a generation of 1 or more.
  std::uint32_t generation = 0;

  constexpr bool isNull() const { return generation == 0; }
  explicit constexpr operator bool() const { return generation != 0; }
  /// Ordered by (index, generation): the stable key that orders the step's reports.
  friend constexpr auto operator<=>(const PhysicsHandle&, const PhysicsHandle&) = default;
};

struct BodyTag;
struct ShapeTag;
struct JointTag;

/// A rigid body (static, kinematic or dynamic).
using BodyId = PhysicsHandle<BodyTag>;
/// One collision shape of a body; the enabled solid shapes of a body form its compound.
using ShapeId = PhysicsHandle<ShapeTag>;
/// A hinge or cone-twist joint between two bodies (or a body and the world).
using JointId = PhysicsHandle<JointTag>;

}  // namespace engine
