/*
 * Collects the strips of a frame's polylines in two CPU arrays, uploads both and draws them
 * together. init() must succeed before draw(): it builds the program and records the vertex layout
 * in the vertex array that draw() binds. The strips are rebuilt on each draw() because their shape
 * depends on the eye position.
 */
#include "engine/render/LinePass.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <span>

#include "engine/render/GlApi.h"
#include "engine/render/Shaders.h"

namespace engine {

LinePass::~LinePass() {
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
}

bool LinePass::init(const ShaderCache* cache) {
  if (!program_.build("line", shaders::kLineVertex, shaders::kLineFragment, cache)) return false;
  uViewProj_ = program_.uniform("uViewProj");
  gl::GenVertexArrays(1, &vao_);
  gl::BindVertexArray(vao_);
  vertexBuffer_.create(GL_ARRAY_BUFFER, 4096 * sizeof(LineVertex));
  indexBuffer_.create(GL_ELEMENT_ARRAY_BUFFER, 6144 * sizeof(uint32_t));  // recorded in the VAO
  // VertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
  // this bind has to precede the attributes below.
  vertexBuffer_.bind();
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, across)));
  gl::EnableVertexAttribArray(2);
  // Normalised bytes reach the shader as floats from 0 to 1. R arrives first because packColor()
  // puts it in the lowest byte, on a little-endian machine.
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, color)));
  gl::BindVertexArray(0);
  // Room for 2048 points at two vertices each and 1024 segments at six indices each; a fuller
  // frame grows the vectors.
  vertices_.reserve(4096);
  indices_.reserve(6144);
  return true;
}

void LinePass::draw(const DrawList& list, const FrameContext& frame, FrameStats& stats) {
  if (list.lines().empty()) return;
  vertices_.clear();
  indices_.clear();
  const std::vector<glm::vec3>& points = list.linePoints();
  for (const LineItem& line : list.lines()) {
    appendLineStrip(std::span<const glm::vec3>(points.data() + line.first, line.count), line.width,
                    packColor(line.color), line.closed, frame.eye, vertices_, indices_);
    ++stats.lineStrips;
  }
  // Lines of fewer than two points or without a positive width add no triangles, so a list that
  // has lines can still leave nothing to draw.
  if (indices_.empty()) return;

  gl::BindVertexArray(vao_);
  vertexBuffer_.upload(vertices_.data(), vertices_.size() * sizeof(LineVertex));
  indexBuffer_.upload(indices_.data(), indices_.size() * sizeof(uint32_t));
  program_.use();
  gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_CULL_FACE);  // a strip's winding depends on which way it runs
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // soft edges
  gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
  gl::BindVertexArray(0);
  ++stats.drawCalls;
  stats.triangles += static_cast<uint32_t>(indices_.size() / 3);
}

}  // namespace engine
