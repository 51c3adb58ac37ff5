#pragma once

#include <map>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/MeshData.h"
#include "engine/render/MeshId.h"

namespace engine {

/// Every mesh the game can draw, on the CPU. Needs no GL, so headless runs hand out the same
/// ids as windowed ones; a renderer uploads the meshes it has not seen yet. Append-only: an id
/// stays valid for the library's lifetime.
class MeshLibrary {
 public:
  /// Builds the built-in shapes once.
  MeshLibrary();

  /// The unit shape (the Capsule entry is radius 0.25, height 1; the saw has 16 teeth).
  MeshId primitive(Primitive shape) const;
  /// A capsule of this radius and full height, generated on first use and shared afterwards.
  /// Empty id (and an error line) for a radius that is not positive and finite.
  MeshId capsule(float radius, float height, int segments = 32);
  /// A sphere of diameter 1 with this many segments around (and half as many rings), for small
  /// parts that need fewer triangles than the built-in one; 3..64, shared like capsule().
  MeshId sphere(int segments);
  /// A saw blade with this many teeth (3..256), shared like capsule().
  MeshId sawDisc(int teeth);
  /// Adds a mesh of the caller's. Empty id (and an error line naming `name`) when the mesh has
  /// no triangles or an index past its vertices.
  MeshId add(MeshData mesh, const std::string& name);

  /// The mesh behind an id; nullptr for an empty or unknown id.
  const MeshData* find(MeshId id) const;
  /// Number of meshes; ids run from 1 to count().
  uint32_t count() const { return static_cast<uint32_t>(meshes_.size()); }

 private:
  MeshId push(MeshData mesh);

  std::vector<MeshData> meshes_;
  MeshId primitives_[6];
  // Keyed by size in 1/10000 units so that sizes equal up to float noise share one mesh.
  std::map<std::tuple<long, long, int>, MeshId> capsules_;
  std::map<int, MeshId> spheres_;
  std::map<int, MeshId> saws_;
};

}  // namespace engine
