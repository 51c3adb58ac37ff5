#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A box: `size` is the full edge length along each local axis.
class BoxCollider final : public Collider {
 public:
  glm::vec3 size{1.0f};

 protected:
  ShapeGeometry unscaledGeometry() const override;
  ShapeGeometry scaledGeometry(glm::vec3 scale) const override;
};

}  // namespace engine
