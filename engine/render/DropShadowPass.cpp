#include "engine/render/DropShadowPass.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/LookShaders.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshPass.h"

namespace engine {
namespace {

// Where the shadows lie in normalized device z: behind every mesh, in front of nothing. A
// fragment lies up to kDepthSpread farther back the fainter it is.
constexpr float kDepth = 0.99985f;
constexpr float kDepthSpread = 0.00004f;
// A box's shadow fades out over the softness beyond its edge. A round shape's grows by part of
// the softness and fades towards its silhouette, below this facing (see the shader).
constexpr float kRoundFeather = 0.8f;
constexpr float kRoundGrowShare = 0.5f;

bool casts(const MeshItem& item) {
  return item.material.castsShadow && item.material.color.a >= 0.999f &&
         std::abs(glm::determinant(glm::mat3(item.model))) >= 1e-12f;
}

}  // namespace

DropShadowPass::~DropShadowPass() {
  if (boxVao_ != 0) gl::DeleteVertexArrays(1, &boxVao_);
}

bool DropShadowPass::init(const ShaderCache* cache) {
  if (!program_.build("drop shadow", shaders::kDropShadowVertex, shaders::kDropShadowFragment, cache) ||
      !boxProgram_.build("drop shadow boxes", shaders::kDropShadowBoxVertex, shaders::kDropShadowBoxFragment, cache)) {
    return false;
  }
  uViewProj_ = program_.uniform("uViewProj");
  uModel_ = program_.uniform("uModel");
  uNormalMatrix_ = program_.uniform("uNormalMatrix");
  uOffset_ = program_.uniform("uOffset");
  uGrow_ = program_.uniform("uGrow");
  uDepth_ = program_.uniform("uDepth");
  uDepthSpread_ = program_.uniform("uDepthSpread");
  uFeather_ = program_.uniform("uFeather");
  uColor_ = program_.uniform("uColor");
  uBoxViewProj_ = boxProgram_.uniform("uViewProj");
  uBoxOffset_ = boxProgram_.uniform("uOffset");
  uBoxGrow_ = boxProgram_.uniform("uGrow");
  uBoxDepth_ = boxProgram_.uniform("uDepth");
  uBoxDepthSpread_ = boxProgram_.uniform("uDepthSpread");
  uBoxColor_ = boxProgram_.uniform("uColor");
  gl::GenVertexArrays(1, &boxVao_);
  boxInstances_.create(GL_ARRAY_BUFFER, 64 * sizeof(glm::mat4));
  boxes_.reserve(64);
  return true;
}

void DropShadowPass::draw(std::span<const MeshItem> items, const MeshPass& meshes, MeshId box,
                          const FrameContext& frame, FrameStats& stats) {
  const Environment& env = frame.environment;
  const float strength = std::clamp(env.dropShadowStrength, 0.0f, 1.0f);
  if (!(strength > 0.0f)) return;

  // The boxes' matrices, for one instanced call per layer.
  boxes_.clear();
  const MeshPass::GpuMeshRef cube = meshes.gpuMesh(box);
  for (const MeshItem& item : items) {
    if (item.mesh == box && cube.vao != 0 && casts(item)) boxes_.push_back(item.model);
  }
  if (!boxes_.empty() && boxSource_ != cube.vertexBuffer) {
    // The box array reads the cube's own vertices and indices, and a matrix per instance.
    gl::BindVertexArray(boxVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, cube.vertexBuffer);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cube.indexBuffer);
    boxInstances_.bind();
    for (int column = 0; column < 4; ++column) {
      gl::EnableVertexAttribArray(4 + column);
      gl::VertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(sizeof(glm::vec4) * column));
      gl::VertexAttribDivisor(4 + column, 1);
    }
    gl::BindVertexArray(0);
    boxSource_ = cube.vertexBuffer;
    boxIndexCount_ = cube.indexCount;
  }
  if (!boxes_.empty()) {
    gl::BindBuffer(GL_ARRAY_BUFFER, boxInstances_.name());
    boxInstances_.upload(boxes_.data(), boxes_.size() * sizeof(glm::mat4));
  }

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::DepthMask(GL_TRUE);
  // A closed shape's front faces are one layer as seen; its back faces would be a second, of
  // another size in perspective. Boxes leave out their back faces themselves.
  gl::Disable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  drawShadows(items, meshes, std::max(env.dropShadowSoftness, 0.0f), strength, frame, stats);
  // Back to what the mesh pass expects.
  gl::DepthFunc(GL_LEQUAL);
  gl::Disable(GL_CULL_FACE);
  gl::FrontFace(GL_CCW);
  gl::BindVertexArray(0);
}

void DropShadowPass::drawShadows(std::span<const MeshItem> items, const MeshPass& meshes, float softness,
                                 float alpha, const FrameContext& frame, FrameStats& stats) {
  const Environment& env = frame.environment;
  const glm::vec3& color = env.dropShadowColor;
  const glm::vec3& offset = env.dropShadowOffset;
  if (!boxes_.empty()) {
    boxProgram_.use();
    gl::UniformMatrix4fv(uBoxViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
    gl::Uniform3f(uBoxOffset_, offset.x, offset.y, offset.z);
    gl::Uniform1f(uBoxGrow_, softness);
    gl::Uniform1f(uBoxDepth_, kDepth);
    gl::Uniform1f(uBoxDepthSpread_, kDepthSpread);
    gl::Uniform4f(uBoxColor_, color.x, color.y, color.z, alpha);
    gl::BindVertexArray(boxVao_);
    gl::DrawElementsInstanced(GL_TRIANGLES, boxIndexCount_, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(boxes_.size()));
    ++stats.drawCalls;
    stats.triangles += static_cast<uint32_t>(boxIndexCount_ / 3 * boxes_.size());
  }
  const float grow = softness * kRoundGrowShare;
  bool started = false;
  bool mirroredFaces = false;
  uint32_t bound = 0;
  for (const MeshItem& item : items) {
    if (!casts(item)) continue;
    const MeshPass::GpuMeshRef gpu = meshes.gpuMesh(item.mesh);
    if (gpu.vao == 0 || gpu.vertexBuffer == boxSource_) continue;  // the boxes went above
    if (!started) {
      started = true;
      gl::Enable(GL_CULL_FACE);
      program_.use();
      gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
      gl::Uniform3f(uOffset_, offset.x, offset.y, offset.z);
      gl::Uniform1f(uGrow_, grow);
      gl::Uniform1f(uFeather_, softness > 0.0f ? kRoundFeather : 0.0f);
      gl::Uniform1f(uDepth_, kDepth);
      gl::Uniform1f(uDepthSpread_, kDepthSpread);
      gl::Uniform4f(uColor_, color.x, color.y, color.z, alpha);
    }
    if (gpu.vao != bound) {
      gl::BindVertexArray(gpu.vao);
      bound = gpu.vao;
    }
    // A mirrored shape turns its winding around.
    const bool mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
    if (mirrored != mirroredFaces) {
      gl::FrontFace(mirrored ? GL_CW : GL_CCW);
      mirroredFaces = mirrored;
    }
    gl::UniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
    if (softness > 0.0f) {  // the fade and the growth follow the normals
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
      gl::UniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    }
    gl::DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<uint32_t>(gpu.indexCount / 3);
  }
}

}  // namespace engine
