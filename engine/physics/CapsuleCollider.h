#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A capsule along local axis `direction` (0 = x, 1 = y, 2 = z); `height` runs end to end, caps
/// included.
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

 protected:
  ShapeGeometry unscaledGeometry() const override;
  ShapeGeometry scaledGeometry(glm::vec3 scale) const override;
};

}  // namespace engine
