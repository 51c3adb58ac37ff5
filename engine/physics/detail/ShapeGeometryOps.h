#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include <LinearMath/btVector3.h>
#include <glm/geometric.hpp>

#include "engine/physics/ShapeDef.h"

class btConvexInternalShape;

namespace engine::physics_detail {

/// Empty when the geometry is usable; otherwise says which value is wrong and why.
std::string validateGeometry(const ShapeGeometry& g);

/// The Bullet shape for a valid geometry.
std::unique_ptr<btConvexInternalShape> makeBulletShape(const ShapeGeometry& g);

/// The collision margin of a box shape of this geometry.
float boxMargin(const ShapeGeometry& g);

/// Half the length of a capsule's straight part (0 when the caps meet).
inline float cylinderHalfLength(const ShapeGeometry& g) { return std::max(0.0f, 0.5f * g.height - g.radius); }

/// The square of the radius of a sphere about the shape's centre that holds all of it (inline:
/// a ray asks it of every shape it passes).
inline float boundingRadiusSquared(const ShapeGeometry& g) {
  switch (g.type) {
    case ShapeType::Box: return glm::dot(g.halfExtents, g.halfExtents);
    case ShapeType::Sphere: return g.radius * g.radius;
    case ShapeType::Capsule: {
      const float r = g.radius + cylinderHalfLength(g);
      return r * r;
    }
  }
  return 0.0f;
}

/// Cubic metres; spreads a body's mass over its shapes.
float shapeVolume(const ShapeGeometry& g);

/// A ray against one shape, in the shape's own frame. `dir` is unit length.
struct LocalRayResult {
  /// The origin lies strictly inside (or on the surface heading out): such a shape is not hit.
  bool startsInside = false;
  bool hit = false;
  float distance = 0.0f;
  btVector3 normal{0, 0, 0};
};
LocalRayResult rayAgainstShape(const ShapeGeometry& g, const btVector3& origin, const btVector3& dir,
                               float maxDistance);

}  // namespace engine::physics_detail
