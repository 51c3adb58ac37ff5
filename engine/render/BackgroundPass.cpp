#include "engine/render/BackgroundPass.h"

#include <algorithm>

#include "engine/render/GlApi.h"
#include "engine/render/Shaders.h"

namespace engine {

BackgroundPass::~BackgroundPass() {
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
}

void BackdropUniforms::locate(const ShaderProgram& program) {
  top = program.uniform("uTop");
  bottom = program.uniform("uBottom");
  aspect = program.uniform("uAspect");
  glow = program.uniform("uGlow");
  vignette = program.uniform("uVignette");
  canvas = program.uniform("uCanvas");
}

void BackdropUniforms::set(const FrameContext& frame) const {
  const Environment& env = frame.environment;
  gl::Uniform3f(top, env.backgroundTop.x, env.backgroundTop.y, env.backgroundTop.z);
  gl::Uniform3f(bottom, env.backgroundBottom.x, env.backgroundBottom.y, env.backgroundBottom.z);
  // Keeps the glow round on a tall screen.
  const glm::vec2 size(glm::max(frame.viewport, glm::ivec2(1)));
  gl::Uniform2f(aspect, size.x / size.y, 1.0f);
  gl::Uniform1f(glow, env.backgroundGlow);
  gl::Uniform1f(vignette, env.vignette);
  gl::Uniform4f(canvas, static_cast<float>(frame.viewportOrigin.x), static_cast<float>(frame.viewportOrigin.y), size.x,
                size.y);
}

bool BackgroundPass::init(const ShaderCache* cache) {
  if (!program_.build("background", shaders::kBackgroundVertex, shaders::withBackdrop(shaders::kBackgroundFragment).c_str(),
                      cache)) {
    return false;
  }
  backdrop_.locate(program_);
  gl::GenVertexArrays(1, &vao_);
  return true;
}

void BackgroundPass::draw(const FrameContext& frame, FrameStats& stats) {
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);  // the far plane, where nothing was drawn
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  program_.use();
  backdrop_.set(frame);
  gl::BindVertexArray(vao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
  ++stats.drawCalls;
  ++stats.triangles;
  gl::DepthMask(GL_TRUE);
}

}  // namespace engine
