#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

/// Conversions between the ground plane (x, z) and 2D vectors, and one-component replacements.
struct PgVectorExtensions {
  /// (x, y) -> (x, 0, y).
  static glm::vec3 ToFlatVector3XZ(const glm::vec2& v) { return {v.x, 0.0f, v.y}; }
  /// (x, y, z) -> (x, z).
  static glm::vec2 ToFlatVector2(const glm::vec3& v) { return {v.x, v.z}; }
  /// (x, y, z) -> (x, 0, z).
  static glm::vec3 ToFlattened(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

  /// A copy of `v` with one component replaced.
  static glm::vec3 SetX(glm::vec3 v, float value) { return v.x = value, v; }
  static glm::vec3 SetY(glm::vec3 v, float value) { return v.y = value, v; }
  static glm::vec3 SetZ(glm::vec3 v, float value) { return v.z = value, v; }
  static glm::vec2 SetX(glm::vec2 v, float value) { return v.x = value, v; }
  static glm::vec2 SetY(glm::vec2 v, float value) { return v.y = value, v; }
};
