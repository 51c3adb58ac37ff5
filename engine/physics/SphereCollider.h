#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A ball; the largest axis of the object's scale scales the radius.
class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;

 protected:
  ShapeGeometry unscaledGeometry() const override;
  ShapeGeometry scaledGeometry(glm::vec3 scale) const override;
};

}  // namespace engine
