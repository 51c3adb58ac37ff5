#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

/// Placement of a game object: local position, rotation and scale relative to the parent.
/// World values are derived and cached; a change marks the object and its descendants dirty.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalPosition(const glm::vec3& p);
  void setLocalRotation(const glm::quat& r);
  void setLocalScale(const glm::vec3& s);
  void setLocalPositionAndRotation(const glm::vec3& p, const glm::quat& r);
  /// Local rotation as Euler angles in degrees (x, y, z).
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 position() const;
  glm::quat rotation() const;
  /// Scale as seen in world space (product of the chain's scales; exact without shear).
  glm::vec3 lossyScale() const;
  void setPosition(const glm::vec3& p);
  void setRotation(const glm::quat& r);
  void setPositionAndRotation(const glm::vec3& p, const glm::quat& r);

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 transformPoint(const glm::vec3& p) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 transformDirection(const glm::vec3& d) const;
  glm::vec3 inverseTransformDirection(const glm::vec3& d) const;
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

  /// Rotates by `degrees` about `axis` given in local space (post-multiplied).
  void rotateLocal(const glm::vec3& axis, float degrees);
  void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }

  /// Increases whenever the world placement of this transform may have changed (own or a parent's
  /// change). Systems that mirror transforms (physics, rendering) compare it with what they saw.
  uint64_t version() const;

 private:
  friend class GameObject;
  friend class World;
  void markDirty();

  GameObject* owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable bool dirty_ = true;
  // Worked out on demand like world_ and kept until the next change here or above: placing
  // several children of one parent inverts the parent once.
  mutable glm::mat4 inverseWorld_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool inverseDirty_ = true;
  mutable bool rotationDirty_ = true;
  uint64_t version_ = 1;
};

}  // namespace engine
