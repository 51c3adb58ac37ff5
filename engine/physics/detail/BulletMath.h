/*
 * Converts vectors, quaternions and poses between glm and Bullet by copying components, so no axis
 * flip or unit change happens at this boundary.
 */
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/PhysicsTypes.h"

namespace engine::physics_detail {

inline btVector3 toBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// The two libraries order their constructor arguments differently: Bullet takes x, y, z, w, glm
// takes w first. Copying the order across would compile and yield a wrong rotation.
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Pose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }
inline btTransform toBt(const glm::quat& rotation, const glm::vec3& position) {
  return btTransform(toBt(rotation), toBt(position));
}
inline Pose toPose(const btTransform& t) { return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())}; }

}  // namespace engine::physics_detail
