#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine {

/// One vertex of a lit mesh. Normals are unit length and point out of the surface.
struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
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
