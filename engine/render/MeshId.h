#pragma once

#include <cstdint>

namespace engine {

/// Names a mesh of a MeshLibrary. The default (0) names none and draws nothing.
struct MeshId {
  uint32_t value = 0;

  explicit operator bool() const { return value != 0; }
  friend bool operator==(MeshId, MeshId) = default;
};

/// The built-in shapes (see Primitives.h for their unit sizes).
enum class Primitive : uint8_t { Cube, Sphere, Cylinder, Quad, Capsule, SawDisc };

}  // namespace engine
