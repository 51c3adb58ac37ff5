#pragma once

#include <cstdint>

#include "engine/core/Axis.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule };

/// The size of a shape in its own frame (metres). Only the fields of `type` are read.
struct ShapeGeometry {
  ShapeType type = ShapeType::Box;
  glm::vec3 halfExtents{0.5f};
  float radius = 0.5f;
  /// Capsule length end to end, both caps included; below 2 * radius the capsule is a sphere.
  float height = 2.0f;
  /// The capsule's long axis.
  Axis axis = Axis::Y;

  bool operator==(const ShapeGeometry&) const = default;

  static ShapeGeometry box(glm::vec3 halfExtents) {
    ShapeGeometry g;
    g.type = ShapeType::Box;
    g.halfExtents = halfExtents;
    return g;
  }
  static ShapeGeometry sphere(float radius) {
    ShapeGeometry g;
    g.type = ShapeType::Sphere;
    g.radius = radius;
    return g;
  }
  static ShapeGeometry capsule(float radius, float height, Axis axis = Axis::Y) {
    ShapeGeometry g;
    g.type = ShapeType::Capsule;
    g.radius = radius;
    g.height = height;
    g.axis = axis;
    return g;
  }
};

/// Creation settings of a shape on a body.
struct ShapeDef {
  ShapeGeometry geometry;
  /// Placement of the shape in its body's frame.
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// A trigger detects overlaps and reports them but never pushes anything.
  bool trigger = false;
  bool enabled = true;
  /// Free for the owner (typically the collider component); copied into reports and ray hits.
  std::uint64_t userData = 0;
};

}  // namespace engine
