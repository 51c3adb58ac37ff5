#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class ShaderCache;

class MeshLibrary;

/// Draws lit meshes: opaque ones grouped by mesh, see-through ones back to front.
class MeshPass {
 public:
  MeshPass() = default;
  ~MeshPass();
  MeshPass(const MeshPass&) = delete;
  MeshPass& operator=(const MeshPass&) = delete;

  /// Builds the shader and buffers; false (logged) when the shader fails.
  /// Builds the program (from `cache` when it holds it; null: from source).
  bool init(const ShaderCache* cache = nullptr);
  /// Uploads the meshes added to the library since the last call.
  void sync(const MeshLibrary& library);
  /// Draws the opaque (alpha 1) or the see-through items of `items`.
  void draw(std::span<const MeshItem> items, const FrameContext& frame, bool seeThrough, FrameStats& stats);
  /// A mesh's vertex array (positions at 0, normals at 1, indices bound) and index count, for
  /// other passes that draw the same meshes; {0, 0} for an id not uploaded.
  struct GpuMeshRef {
    uint32_t vao = 0;
    int indexCount = 0;
    uint32_t vertexBuffer = 0;  ///< MeshVertex records
    uint32_t indexBuffer = 0;
  };
  GpuMeshRef gpuMesh(MeshId id) const {
    if (id.value == 0 || id.value > meshes_.size()) return {};
    const GpuMesh& m = meshes_[id.value - 1];
    return {m.vao, m.indexCount, m.vertexBuffer, m.indexBuffer};
  }
  /// Meshes on the GPU (the library's first uploadedCount() ids).
  uint32_t uploadedCount() const { return static_cast<uint32_t>(meshes_.size()); }

 private:
  struct GpuMesh {
    uint32_t vao = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    int indexCount = 0;
  };

  ShaderProgram program_;
  int uViewProj_ = -1, uModel_ = -1, uNormalMatrix_ = -1, uColor_ = -1, uAlpha_ = -1, uEmissive_ = -1,
      uUnlit_ = -1, uToLight_ = -1, uLight_ = -1, uSky_ = -1, uGround_ = -1, uRim_ = -1, uEye_ = -1;
  std::vector<GpuMesh> meshes_;
  std::vector<uint32_t> order_;
  std::vector<float> depth_;
};

}  // namespace engine
