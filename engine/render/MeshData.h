#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

/// One vertex of a lit mesh. Normals are unit length and point out of the surface.
struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  /// sRGB colour multiplied with the material's (white: the material's alone). Its alpha weighs
  /// the material's outline at this vertex (0: no line around this part of a merged mesh).
  glm::vec4 color{1.0f};
};

/// Triangle mesh on the CPU: counter-clockwise front faces, three indices per triangle.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  /// Smallest and largest corner of the vertex positions ({0,0,0} twice when empty).
  glm::vec3 boundsMin() const;
  glm::vec3 boundsMax() const;
};

}  // namespace engine
