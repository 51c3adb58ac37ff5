/*
 * Draws a second, widened copy of each opaque item that has an outline width, using the buffers
 * that MeshPass has uploaded. Items are taken in list order and unsuitable ones skipped; the first
 * suitable one sets the program and the shared GL state. MeshPass::sync() has to come first, since
 * a mesh without a vertex array gets no outline.
 */
#include "engine/render/OutlinePass.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <cmath>

#include "engine/render/GlApi.h"
#include "engine/render/LookShaders.h"
#include "engine/render/MeshPass.h"

namespace engine {

bool OutlinePass::init(const ShaderCache* cache) {
  if (!program_.build("outline", shaders::kOutlineVertex, shaders::kOutlineFragment, cache)) return false;
  uViewProj_ = program_.uniform("uViewProj");
  uModel_ = program_.uniform("uModel");
  uNormalMatrix_ = program_.uniform("uNormalMatrix");
  uWidth_ = program_.uniform("uWidth");
  uColor_ = program_.uniform("uColor");
  return true;
}

void OutlinePass::draw(std::span<const MeshItem> items, const MeshPass& meshes, const FrameContext& frame,
                       FrameStats& stats) {
  bool started = false;
  uint32_t bound = 0;
  for (const MeshItem& item : items) {
    const Material& m = item.material;
    // The negated test also drops a NaN width. The alpha limit equals kOpaqueAlpha in
    // MeshPass.cpp, so keep the two the same or an item could be outlined in the wrong group.
    if (!(m.outline > 0.0f) || m.color.a < 0.999f) continue;
    const MeshPass::GpuMeshRef gpu = meshes.gpuMesh(item.mesh);
    if (gpu.vao == 0) continue;
    const glm::mat3 linear(item.model);
    const float det = glm::determinant(linear);
    // The same limit as in MeshPass::draw(), so an item too small to be drawn gets no outline
    // either.
    if (std::abs(det) < 1e-12f) continue;
    if (!started) {
      started = true;
      program_.use();
      gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
      gl::Enable(GL_DEPTH_TEST);
      gl::DepthFunc(GL_LEQUAL);
      gl::DepthMask(GL_TRUE);
      gl::Disable(GL_BLEND);
      gl::Enable(GL_CULL_FACE);
      // With front faces culled, only the shell's far side is left, and it shows where it sticks
      // out past the mesh.
      gl::CullFace(GL_FRONT);
    }
    // A mirroring scale turns the winding; the shell's back faces are then its other side.
    gl::FrontFace(det < 0.0f ? GL_CW : GL_CCW);
    if (gpu.vao != bound) {
      gl::BindVertexArray(gpu.vao);
      bound = gpu.vao;
    }
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    gl::UniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
    gl::UniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    gl::Uniform1f(uWidth_, m.outline);
    // The outline colour's own alpha is not read; the line is drawn with alpha 1.
    gl::Uniform4f(uColor_, m.outlineColor.r, m.outlineColor.g, m.outlineColor.b, 1.0f);
    gl::DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<uint32_t>(gpu.indexCount / 3);
  }
  // Nothing was changed if no item qualified, so there is nothing to put back.
  if (!started) return;
  gl::CullFace(GL_BACK);
  gl::FrontFace(GL_CCW);
  gl::BindVertexArray(0);
}

}  // namespace engine
