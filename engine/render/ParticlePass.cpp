#include "engine/render/ParticlePass.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/LineBuilder.h"
#include "engine/render/Shaders.h"

namespace engine {

ParticlePass::~ParticlePass() {
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
  if (cornerBuffer_ != 0) gl::DeleteBuffers(1, &cornerBuffer_);
}

bool ParticlePass::init(const ShaderCache* cache) {
  if (!program_.build("particle", shaders::kParticleVertex, shaders::kParticleFragment, cache)) return false;
  uViewProj_ = program_.uniform("uViewProj");
  uRight_ = program_.uniform("uRight");
  uUp_ = program_.uniform("uUp");

  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  gl::GenVertexArrays(1, &vao_);
  gl::BindVertexArray(vao_);
  gl::GenBuffers(1, &cornerBuffer_);
  gl::BindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  instanceBuffer_.create(GL_ARRAY_BUFFER, 1024 * sizeof(Instance));
  instanceBuffer_.bind();
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, positionSize)));
  gl::VertexAttribDivisor(1, 1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, color)));
  gl::VertexAttribDivisor(2, 1);
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, rotationShape)));
  gl::VertexAttribDivisor(3, 1);
  gl::BindVertexArray(0);
  instances_.reserve(1024);
  return true;
}

void ParticlePass::draw(const DrawList& list, const FrameContext& frame, FrameStats& stats) {
  if (list.particles().empty()) return;
  instances_.clear();
  for (const Particle& p : list.particles()) {
    instances_.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                          packColor(p.color),
                          {p.rotation, p.shape == ParticleShape::Square ? 1.0f : 0.0f}});
  }
  gl::BindVertexArray(vao_);
  instanceBuffer_.upload(instances_.data(), instances_.size() * sizeof(Instance));
  program_.use();
  gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  // The camera's right and up axes in world space are the first two rows of the view matrix.
  const glm::mat4& v = frame.view;
  gl::Uniform3f(uRight_, v[0][0], v[1][0], v[2][0]);
  gl::Uniform3f(uUp_, v[0][1], v[1][1], v[2][1]);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);  // particles overlap each other freely but hide behind solid things
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(instances_.size()));
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
  ++stats.drawCalls;
  stats.particles += static_cast<uint32_t>(instances_.size());
  stats.triangles += static_cast<uint32_t>(instances_.size() * 2);
}

}  // namespace engine
