#pragma once

#include <bit>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/ShapeDef.h"

namespace engine::physics_detail {

/// The world pose of an object as a body sees it (position and rotation; scale is the shapes').
inline Pose poseOf(const Transform& t) { return Pose{t.position(), t.rotation()}; }

/// Where a point of `from`'s local space (and `from`'s axes) sit in the frame of the body on
/// `bodyObject`, an ancestor of `from` or `from` itself. Built from the local placements between
/// the two, so it stays bit for bit the same while only the body moves.
inline void placementInBody(const GameObject& from, const GameObject& bodyObject, glm::vec3 localPoint,
                            glm::vec3& outPoint, glm::quat& outRotation) {
  glm::vec3 p = localPoint;
  glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
  for (const GameObject* o = &from; o && o != &bodyObject; o = o->parent()) {
    const Transform& t = o->transform();
    p = t.localPosition() + t.localRotation() * (t.localScale() * p);
    q = t.localRotation() * q;
  }
  // The body's frame is unscaled: its own scale (and its parents') applies to the point.
  outPoint = bodyObject.transform().lossyScale() * p;
  outRotation = q;
}

inline bool samePose(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

/// Bit-for-bit equality: a field left at NaN by a bad template counts as unchanged, so its
/// error is logged once, not at every step.
inline bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
inline bool sameBits(const glm::vec3& a, const glm::vec3& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}
inline bool sameBits(const ShapeGeometry& a, const ShapeGeometry& b) {
  return a.type == b.type && a.axis == b.axis && sameBits(a.halfExtents, b.halfExtents) && sameBits(a.radius, b.radius) &&
         sameBits(a.height, b.height);
}

}  // namespace engine::physics_detail
