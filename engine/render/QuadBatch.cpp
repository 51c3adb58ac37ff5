/*
 * Keeps a vertex array that pairs a fixed buffer of square corners with a stream of per-instance
 * records. create records the attribute layout in it once; draw then uploads the records and
 * issues the call, so create must come first, with a GL context current.
 */
#include "engine/render/QuadBatch.h"

#include "engine/render/GlApi.h"

namespace engine {

QuadBatch::~QuadBatch() {
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
  if (corners_ != 0) gl::DeleteBuffers(1, &corners_);
}

void QuadBatch::create(size_t stride, std::initializer_list<Field> fields, size_t reserve) {
  // Bottom-left, bottom-right, top-left, top-right: the order a four-vertex triangle strip needs
  // to cover the square.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  stride_ = stride;
  gl::GenVertexArrays(1, &vao_);
  gl::BindVertexArray(vao_);
  gl::GenBuffers(1, &corners_);
  gl::BindBuffer(GL_ARRAY_BUFFER, corners_);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  instances_.create(GL_ARRAY_BUFFER, reserve * stride);
  // glVertexAttribPointer captures the buffer bound at that moment, so the instance buffer must be
  // bound before the loop.
  instances_.bind();
  GLuint location = 1;
  for (const Field& f : fields) {
    gl::EnableVertexAttribArray(location);
    gl::VertexAttribPointer(location, f.components, f.type, f.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE,
                            static_cast<GLsizei>(stride), reinterpret_cast<const void*>(f.offset));
    // Advances the attribute once per instance instead of once per corner.
    gl::VertexAttribDivisor(location, 1);
    ++location;
  }
  gl::BindVertexArray(0);
}

void QuadBatch::draw(const void* records, size_t count) {
  if (count == 0) return;
  gl::BindVertexArray(vao_);
  instances_.upload(records, count * stride_);
  gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
  gl::BindVertexArray(0);
}

}  // namespace engine
