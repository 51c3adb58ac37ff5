/*
 * Turns the frame's particle list into packed per-instance records and draws them with one
 * instanced call. init fixes the record layout and hands over the shader sources, so it has to run
 * before draw. draw refills the records from scratch on each call and sets its own depth, cull and
 * blend state.
 */
#include "engine/render/ParticlePass.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/LineBuilder.h"
#include "engine/render/Shaders.h"

namespace engine {

bool ParticlePass::init(const ShaderCache* cache) {
  program_.set("particle", shaders::kParticleVertex, shaders::kParticleFragment, cache);
  // These fields feed attributes 1, 2 and 3 in this order, so reordering them means changing the
  // vertex shader too.
  quads_.create(sizeof(Instance),
                {{4, GL_FLOAT, offsetof(Instance, positionSize)},
                 {4, GL_UNSIGNED_BYTE, offsetof(Instance, color)},
                 {2, GL_FLOAT, offsetof(Instance, rotationShape)}},
                1024);
  instances_.reserve(1024);
  return true;
}

void ParticlePass::draw(const DrawList& list, const FrameContext& frame, FrameStats& stats) {
  if (list.particles().empty()) return;
  if (!program_.use(frame)) return;
  instances_.clear();
  for (const Particle& p : list.particles()) {
    instances_.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                          packColor(p.color),
                          {p.rotation, p.shape == ParticleShape::Square ? 1.0f : 0.0f}});
  }
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);  // particles overlap each other freely but hide behind solid things
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // The source colour is added unscaled, which suits colours already multiplied by their alpha.
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  quads_.draw(instances_.data(), instances_.size());
  // glClear obeys the depth mask, so leaving it off would stop a later depth clear from working.
  gl::DepthMask(GL_TRUE);
  ++stats.drawCalls;
  stats.particles += static_cast<uint32_t>(instances_.size());
  stats.triangles += static_cast<uint32_t>(instances_.size() * 2);
}

}  // namespace engine
