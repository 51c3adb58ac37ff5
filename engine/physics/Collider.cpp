/*
 * Ties colliders to the world's PhysicsSystem and turns box, sphere and capsule dimensions into
 * shape geometry. onEnable() looks the system up and stores it in system_, which the later
 * callbacks use; without one they do nothing. The scaled variants take absolute scales, so
 * mirrored objects keep positive dimensions.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

// A scale tweened down to nothing still leaves a usable shape.
constexpr float kSmallest = 1e-4f;

// A scale of 0 gives 1e-4, and -2 gives 2.
float sized(float v) { return std::max(kSmallest, std::fabs(v)); }
glm::vec3 sized(glm::vec3 v) { return glm::vec3(sized(v.x), sized(v.y), sized(v.z)); }

// Any direction other than 0 or 2 counts as y.
Axis axisOf(int direction) { return direction == 0 ? Axis::X : direction == 2 ? Axis::Z : Axis::Y; }

}  // namespace

void Collider::onEnable() {
  system_ = PhysicsSystem::of(world());
  if (!system_) {
    Log::error("Collider on '" + gameObject().name() + "': the world has no PhysicsSystem");
    return;
  }
  system_->addCollider(*this);
}

void Collider::onDisable() {
  if (system_) system_->removeCollider(*this);
}

void Collider::onDestroy() {
  if (system_) system_->releaseCollider(*this);
}

ShapeGeometry BoxCollider::unscaledGeometry() const { return ShapeGeometry::box(0.5f * size); }

ShapeGeometry BoxCollider::scaledGeometry(glm::vec3 scale) const {
  // The box shape takes half extents: size 2 at scale 3 gives 3.
  return ShapeGeometry::box(sized(0.5f * size * scale));
}

ShapeGeometry SphereCollider::unscaledGeometry() const { return ShapeGeometry::sphere(radius); }

ShapeGeometry SphereCollider::scaledGeometry(glm::vec3 scale) const {
  const glm::vec3 s = glm::abs(scale);
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) becomes
  // 1.5.
  return ShapeGeometry::sphere(sized(radius * std::max({s.x, s.y, s.z})));
}

ShapeGeometry CapsuleCollider::unscaledGeometry() const {
  return ShapeGeometry::capsule(radius, height, axisOf(direction));
}

ShapeGeometry CapsuleCollider::scaledGeometry(glm::vec3 scale) const {
  const glm::vec3 s = glm::abs(scale);
  const Axis axis = axisOf(direction);
  const int k = axis == Axis::X ? 0 : axis == Axis::Y ? 1 : 2;
  // The radius grows with the larger of the two axes across the capsule.
  const float across = std::max(s[(k + 1) % 3], s[(k + 2) % 3]);
  // For y, k is 1 and the axes across are 2 and 0. Only the radius has the 1e-4 minimum; the
  // height may reach 0.
  return ShapeGeometry::capsule(sized(radius * across), std::max(0.0f, std::fabs(height * s[k])), axis);
}

}  // namespace engine
