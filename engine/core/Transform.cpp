/*
 * Turns local position, rotation and scale into world placement, worked out only when asked for.
 * The local setters store a value and call markDirty, which makes the cached matrix, inverse and
 * rotation stale here and below; the next read rebuilds what it needs, asking the parent first.
 * World-space setters convert into the parent's space and end in the local ones. Code that changes
 * a parent link must call markDirty too, as World does in createObject and attach.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
uint64_t gTransformVersion = 1;  // process-wide counter, so versions never repeat after re-parenting
}

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

// Goes on through transforms that are already dirty: their version must still change, or a reader
// comparing version() would miss the move.
void Transform::markDirty() {
  dirty_ = true;
  inverseDirty_ = true;
  rotationDirty_ = true;
  version_ = ++gTransformVersion;
  for (GameObject* child : owner_->children()) child->transform().markDirty();
}

void Transform::setLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  markDirty();
}

void Transform::setLocalRotation(const glm::quat& r) {
  localRotation_ = glm::normalize(r);
  markDirty();
}

void Transform::setLocalScale(const glm::vec3& s) {
  localScale_ = s;
  markDirty();
}

void Transform::setLocalPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  localPosition_ = p;
  localRotation_ = glm::normalize(r);
  markDirty();
}

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }

void Transform::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(glm::quat(glm::radians(degrees))); }

const glm::mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    // Scale applies first, then rotation, then position: with scale 2 and position (5,0,0), local
    // (1,0,0) lands at x = 7, not 12.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    const Transform* p = parent();
    world_ = p ? p->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  if (inverseDirty_) {
    inverseWorld_ = glm::inverse(localToWorldMatrix());
    inverseDirty_ = false;
  }
  return inverseWorld_;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

glm::quat Transform::rotation() const {
  if (rotationDirty_) {
    const Transform* p = parent();
    worldRotation_ = p ? p->rotation() * localRotation_ : localRotation_;
    rotationDirty_ = false;
  }
  return worldRotation_;
}

// Multiplies axis by axis and ignores rotations: an unscaled child turned 90 degrees under a
// parent of (2,1,1) still reports (2,1,1).
glm::vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& p) {
  const Transform* par = parent();
  setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const glm::quat& r) {
  const Transform* par = parent();
  // Takes the parent's turn out, so that rotation(), which multiplies parent by local, gives r
  // back.
  setLocalRotation(par ? glm::inverse(par->rotation()) * r : r);
}

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  const Transform* par = parent();
  if (par) {
    setLocalPositionAndRotation(par->inverseTransformPoint(p), glm::inverse(par->rotation()) * r);
  } else {
    setLocalPositionAndRotation(p, r);
  }
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f)); }

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
  // Called to bring inverseWorld_ up to date before the next line reads it directly.
  worldToLocalMatrix();
  return glm::vec3(inverseWorld_ * glm::vec4(p, 1.0f));
}

// Uses rotation alone, so scale and position have no effect on the result.
glm::vec3 Transform::transformDirection(const glm::vec3& d) const { return rotation() * d; }

glm::vec3 Transform::inverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

void Transform::rotateLocal(const glm::vec3& axis, float degrees) {
  setLocalRotation(localRotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

uint64_t Transform::version() const { return version_; }

}  // namespace engine
