#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/ShapeDef.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;

/// A collision shape on its object. With an enabled rigid body on the object or a parent it is a
/// part of that body (colliders of one body form a compound); without one it is a static
/// collider that follows its transform when code or tweens move it. The transform's scale
/// applies to the shape. Disabling the collider, deactivating or destroying its object ends its
/// contacts (exit reports at the next step).
///
/// The public fields may be set before the object wakes or at any time; a change takes effect at
/// the next physics step.
class Collider : public Component {
 public:
  /// In the object's local space (scaled with it).
  glm::vec3 center{0.0f};
  /// Detects overlaps and reports them (onTriggerEnter/Exit) without pushing anything.
  bool isTrigger = false;

  /// The rigid body this collider belongs to (null: a static collider).
  Rigidbody* attachedRigidbody() const { return owner_.get(); }
  /// The shape in the physics world (null while the collider is not active and enabled).
  ShapeId shape() const { return shape_; }

 protected:
  Collider() = default;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// The shape before scaling, from the fields of the concrete collider.
  virtual ShapeGeometry unscaledGeometry() const = 0;
  /// The same with the object's world scale applied.
  virtual ShapeGeometry scaledGeometry(glm::vec3 scale) const = 0;

 private:
  friend class PhysicsSystem;

  PhysicsSystem* system_ = nullptr;
  /// Identifies the collider in reports and ray hits (see PhysicsSystem).
  std::uint64_t slot_ = 0;
  ShapeId shape_;
  /// The static body a collider without rigid body owns.
  BodyId ownBody_;
  Ref<Rigidbody> owner_;
  std::uint64_t seenVersion_ = 0;
  /// What the physics world has, to tell when something changed.
  ShapeGeometry appliedUnscaled_;
  glm::vec3 appliedFieldCenter_{0.0f};
  ShapeGeometry appliedGeometry_;
  glm::vec3 appliedCenter_{0.0f};
  glm::quat appliedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Pose appliedBodyPose_;
  bool appliedTrigger_ = false;
};

}  // namespace engine
