/*
 * Paints the environment's gradient, glow and vignette with one triangle and no vertex buffer.
 * init() must succeed before draw(), which sends the frame's values to the uniform locations found
 * there.
 */
#include "engine/render/BackgroundPass.h"

#include <algorithm>

#include "engine/render/GlApi.h"
#include "engine/render/Shaders.h"

namespace engine {

BackgroundPass::~BackgroundPass() {
  // The id stays 0 until init() has built the program, so a failed init() leaves nothing to delete
  // here.
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
}

bool BackgroundPass::init(const ShaderCache* cache) {
  if (!program_.build("background", shaders::kBackgroundVertex, shaders::kBackgroundFragment, cache)) return false;
  uTop_ = program_.uniform("uTop");
  uBottom_ = program_.uniform("uBottom");
  uAspect_ = program_.uniform("uAspect");
  uGlow_ = program_.uniform("uGlow");
  uVignette_ = program_.uniform("uVignette");
  gl::GenVertexArrays(1, &vao_);
  return true;
}

void BackgroundPass::draw(const FrameContext& frame, FrameStats& stats) {
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  program_.use();
  const glm::vec3 top = frame.environment.backgroundTop;
  const glm::vec3 bottom = frame.environment.backgroundBottom;
  gl::Uniform3f(uTop_, top.x, top.y, top.z);
  gl::Uniform3f(uBottom_, bottom.x, bottom.y, bottom.z);
  // Keeps the glow round on a tall screen.
  const float aspect = static_cast<float>(frame.viewport.x) / static_cast<float>(std::max(frame.viewport.y, 1));
  // A 1080 by 1920 viewport gives 0.5625; the max() above avoids dividing by a zero height.
  gl::Uniform2f(uAspect_, aspect, 1.0f);
  gl::Uniform1f(uGlow_, frame.environment.backgroundGlow);
  gl::Uniform1f(uVignette_, frame.environment.vignette);
  gl::BindVertexArray(vao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
  ++stats.drawCalls;
  ++stats.triangles;
  // Later depth writes and depth clears obey this mask. Depth test, blending and culling stay off,
  // so a pass that needs them must enable them.
  gl::DepthMask(GL_TRUE);
}

}  // namespace engine
