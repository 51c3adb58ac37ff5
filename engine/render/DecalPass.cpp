#include "engine/render/DecalPass.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/LineBuilder.h"
#include "engine/render/LookShaders.h"

namespace engine {

DecalPass::~DecalPass() {
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
  if (cornerBuffer_ != 0) gl::DeleteBuffers(1, &cornerBuffer_);
}

bool DecalPass::init(const ShaderCache* cache) {
  if (!program_.build("decal", shaders::kDecalVertex, shaders::kDecalFragment, cache)) return false;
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
  instanceBuffer_.create(GL_ARRAY_BUFFER, 64 * sizeof(Instance));
  instanceBuffer_.bind();
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, centerSize)));
  gl::VertexAttribDivisor(1, 1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, color)));
  gl::VertexAttribDivisor(2, 1);
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, shape)));
  gl::VertexAttribDivisor(3, 1);
  gl::BindVertexArray(0);
  instances_.reserve(64);
  return true;
}

void DecalPass::draw(const DrawList& list, const FrameContext& frame, bool glints, FrameStats& stats) {
  instances_.clear();
  const Decal::Kind wanted = glints ? Decal::Kind::Glint : Decal::Kind::ContactShadow;
  for (const Decal& d : list.decals()) {
    if (d.kind != wanted) continue;
    instances_.push_back({{d.position.x, d.position.y, d.position.z, d.size},
                          packColor(d.color),
                          {glints ? 1.0f : 0.0f, d.depthShare, d.rotation, 0.0f}});
  }
  if (instances_.empty()) return;
  gl::BindVertexArray(vao_);
  instanceBuffer_.upload(instances_.data(), instances_.size() * sizeof(Instance));
  program_.use();
  gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  const glm::mat4& v = frame.view;
  gl::Uniform3f(uRight_, v[0][0], v[1][0], v[2][0]);
  gl::Uniform3f(uUp_, v[0][1], v[1][1], v[2][1]);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Glints are light: they show over what stands in front of their centre too.
  if (glints) gl::Disable(GL_DEPTH_TEST);
  gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(instances_.size()));
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
  ++stats.drawCalls;
}

}  // namespace engine
