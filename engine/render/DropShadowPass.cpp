#include "engine/render/DropShadowPass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/LookShaders.h"
#include "engine/render/MeshPass.h"

namespace engine {
namespace {

constexpr int kDownscale = 4;

}  // namespace

DropShadowPass::~DropShadowPass() {
  if (framebuffers_[0] != 0) gl::DeleteFramebuffers(2, framebuffers_);
  if (textures_[0] != 0) gl::DeleteTextures(2, textures_);
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
}

bool DropShadowPass::init(const ShaderCache* cache) {
  if (!silhouette_.build("silhouette", shaders::kSilhouetteVertex, shaders::kSilhouetteFragment, cache) ||
      !blur_.build("shadow blur", shaders::kFullScreenVertex, shaders::kBlurFragment, cache) ||
      !composite_.build("shadow composite", shaders::kFullScreenVertex, shaders::kShadowCompositeFragment, cache)) {
    return false;
  }
  uSilViewProj_ = silhouette_.uniform("uViewProj");
  uSilModel_ = silhouette_.uniform("uModel");
  uBlurStep_ = blur_.uniform("uStep");
  uBlurTexture_ = blur_.uniform("uTexture");
  uCompTexture_ = composite_.uniform("uTexture");
  uCompColor_ = composite_.uniform("uColor");
  gl::GenVertexArrays(1, &vao_);
  return true;
}

void DropShadowPass::resize(glm::ivec2 size) {
  if (size == size_) return;
  if (textures_[0] == 0) {
    gl::GenTextures(2, textures_);
    gl::GenFramebuffers(2, framebuffers_);
  }
  for (int i = 0; i < 2; ++i) {
    gl::BindTexture(GL_TEXTURE_2D, textures_[i]);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[i], 0);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::error("[render] the drop shadows' target of " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                 " is not usable; no drop shadows");
    }
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  size_ = size;
}

bool DropShadowPass::prepare(std::span<const MeshItem> items, const MeshPass& meshes, const FrameContext& frame,
                             FrameStats& stats) {
  const Environment& env = frame.environment;
  if (!(env.dropShadowStrength > 0.0f)) return false;
  resize(glm::max(frame.viewport / kDownscale, glm::ivec2(8)));

  gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffers_[0]);
  gl::Viewport(0, 0, size_.x, size_.y);
  gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT);
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);  // a silhouette is the same from either side
  silhouette_.use();
  const glm::mat4 moved = frame.viewProjection * glm::translate(glm::mat4(1.0f), env.dropShadowOffset);
  gl::UniformMatrix4fv(uSilViewProj_, 1, GL_FALSE, glm::value_ptr(moved));
  uint32_t bound = 0;
  int cast = 0;
  for (const MeshItem& item : items) {
    if (!item.material.castsShadow || item.material.color.a < 0.999f) continue;
    const MeshPass::GpuMeshRef gpu = meshes.gpuMesh(item.mesh);
    if (gpu.vao == 0) continue;
    if (gpu.vao != bound) {
      gl::BindVertexArray(gpu.vao);
      bound = gpu.vao;
    }
    gl::UniformMatrix4fv(uSilModel_, 1, GL_FALSE, glm::value_ptr(item.model));
    gl::DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++cast;
  }

  // Blur across, then up; each pass reads one target and writes the other.
  const float radius = std::max(env.dropShadowSoftness * static_cast<float>(size_.y), 0.0f);  // low-res texels
  const float step = radius / 3.23f;
  gl::BindVertexArray(vao_);
  blur_.use();
  gl::Uniform1i(uBlurTexture_, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  const glm::vec2 steps[2] = {{step / static_cast<float>(size_.x), 0.0f}, {0.0f, step / static_cast<float>(size_.y)}};
  for (int pass = 0; pass < 2; ++pass) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffers_[1 - pass]);
    gl::BindTexture(GL_TEXTURE_2D, textures_[pass]);
    gl::Uniform2f(uBlurStep_, steps[pass].x, steps[pass].y);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls += 1;
  }
  gl::BindTexture(GL_TEXTURE_2D, 0);
  gl::BindVertexArray(0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::DepthMask(GL_TRUE);
  return cast > 0;
}

void DropShadowPass::composite(const FrameContext& frame, FrameStats& stats) {
  const Environment& env = frame.environment;
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  composite_.use();
  gl::Uniform1i(uCompTexture_, 0);
  gl::Uniform4f(uCompColor_, env.dropShadowColor.x, env.dropShadowColor.y, env.dropShadowColor.z,
                std::clamp(env.dropShadowStrength, 0.0f, 1.0f));
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, textures_[0]);  // the second blur wrote back into the first target
  gl::BindVertexArray(vao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  gl::DepthMask(GL_TRUE);
  ++stats.drawCalls;
}

}  // namespace engine
