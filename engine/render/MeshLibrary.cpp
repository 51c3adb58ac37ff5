/*
 * Generates or accepts triangle meshes and hands out ids for them, an id being the mesh's position
 * in one growing list plus one. The shape methods look in a map first and generate only on a miss,
 * so equal requests get the same id, while add() checks the caller's indices and gives a new id
 * for each accepted mesh. New meshes go through push(), and find() turns an id back into the data.
 */
#include "engine/render/MeshLibrary.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Primitives.h"

namespace engine {
namespace {

constexpr int kDefaultSawTeeth = 16;

// 0.25 and 0.25001 both give 2500 and so the same key.
long quantize(float value) { return std::lround(static_cast<double>(value) * 10000.0); }

}  // namespace

// The first four shapes bypass the maps, so sphere() builds its own mesh even at matching detail.
// The capsule and the saw go through the shared methods, so a later capsule(0.25f, 1.0f) returns
// the built-in id.
MeshLibrary::MeshLibrary() {
  primitives_[static_cast<int>(Primitive::Cube)] = push(makeCube());
  primitives_[static_cast<int>(Primitive::Sphere)] = push(makeSphere());
  primitives_[static_cast<int>(Primitive::Cylinder)] = push(makeCylinder());
  primitives_[static_cast<int>(Primitive::Quad)] = push(makeQuad());
  primitives_[static_cast<int>(Primitive::Capsule)] = capsule(0.25f, 1.0f);
  primitives_[static_cast<int>(Primitive::SawDisc)] = sawDisc(kDefaultSawTeeth);
}

MeshId MeshLibrary::primitive(Primitive shape) const { return primitives_[static_cast<int>(shape)]; }

MeshId MeshLibrary::capsule(float radius, float height, int segments) {
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(height)) {
    Log::error("[render] capsule radius " + std::to_string(radius) + " / height " +
               std::to_string(height) + " is not a positive size");
    return {};
  }
  if (height < 2.0f * radius) height = 2.0f * radius;  // a capsule is at least a sphere
  segments = std::clamp(segments, 3, 64);
  // The key is made after the corrections above: radius 0.25 with height 0.1 or 0.5 finds the same
  // mesh.
  const auto key = std::make_tuple(quantize(radius), quantize(height), segments);
  auto it = capsules_.find(key);
  if (it != capsules_.end()) return it->second;
  // Fewer segments around go with fewer rings on the round ends.
  const MeshId id = push(makeCapsule(radius, height, segments, std::max(2, segments / 4)));
  capsules_.emplace(key, id);
  return id;
}

MeshId MeshLibrary::sphere(int segments) {
  segments = std::clamp(segments, 3, 64);
  auto it = spheres_.find(segments);
  if (it != spheres_.end()) return it->second;
  const MeshId id = push(makeSphere(segments, std::max(2, segments / 2)));
  spheres_.emplace(segments, id);
  return id;
}

MeshId MeshLibrary::sawDisc(int teeth) {
  if (teeth < 3 || teeth > 256) {
    Log::error("[render] saw disc with " + std::to_string(teeth) + " teeth (3..256 allowed)");
    return {};
  }
  auto it = saws_.find(teeth);
  if (it != saws_.end()) return it->second;
  const MeshId id = push(makeSawDisc(teeth));
  saws_.emplace(teeth, id);
  return id;
}

MeshId MeshLibrary::add(MeshData mesh, const std::string& name) {
  if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
    Log::error("[render] mesh '" + name + "' has " + std::to_string(mesh.indices.size()) +
               " indices (a positive multiple of 3 needed)");
    return {};
  }
  for (uint32_t index : mesh.indices) {
    if (index >= mesh.vertices.size()) {
      Log::error("[render] mesh '" + name + "' uses vertex " + std::to_string(index) + " of " +
                 std::to_string(mesh.vertices.size()));
      return {};
    }
  }
  return push(std::move(mesh));
}

// The pointer leads into meshes_, which may move when a mesh is added, so fetch it again after
// that.
const MeshData* MeshLibrary::find(MeshId id) const {
  if (!id || id.value > meshes_.size()) return nullptr;
  return &meshes_[id.value - 1];
}

MeshId MeshLibrary::push(MeshData mesh) {
  meshes_.push_back(std::move(mesh));
  return MeshId{static_cast<uint32_t>(meshes_.size())};
}

}  // namespace engine
