/*
 * Places a transform through its setters, either at fixed values or with one coordinate changed.
 * The one-axis methods read the whole local position, replace a component and write the vector
 * back, so the other two keep their current values.
 */
#include "utils/PGTransformExtensions.h"

#include "utils/PgVectorExtensions.h"

engine::Transform& PGTransformExtensions::ResetLocalTransform(engine::Transform& that) {
  // glm::quat takes w first, so these arguments are the identity rotation.
  that.setLocalPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  that.setLocalScale(glm::vec3(1.0f));
  return that;
}

engine::Transform& PGTransformExtensions::ResetWorldTransform(engine::Transform& that) {
  that.setPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  that.setLocalScale(glm::vec3(1.0f));
  return that;
}

void PGTransformExtensions::SetLocalX(engine::Transform& t, float value) {
  t.setLocalPosition(PgVectorExtensions::SetX(t.localPosition(), value));
}

void PGTransformExtensions::SetLocalY(engine::Transform& t, float value) {
  t.setLocalPosition(PgVectorExtensions::SetY(t.localPosition(), value));
}

void PGTransformExtensions::SetLocalZ(engine::Transform& t, float value) {
  t.setLocalPosition(PgVectorExtensions::SetZ(t.localPosition(), value));
}
