/*
 * Wraps one GL buffer object whose storage is respecified on each upload; create() has to run
 * first, as it makes the name that upload() and bind() use.
 */
#include "engine/render/StreamBuffer.h"

#include <algorithm>

#include "engine/render/GlApi.h"

namespace engine {

StreamBuffer::~StreamBuffer() {
  if (buffer_ != 0) gl::DeleteBuffers(1, &buffer_);
}

void StreamBuffer::create(uint32_t target, size_t initialBytes) {
  target_ = target;
  capacity_ = std::max<size_t>(initialBytes, 256);
  gl::GenBuffers(1, &buffer_);
  gl::BindBuffer(target_, buffer_);
  gl::BufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
}

void StreamBuffer::upload(const void* data, size_t bytes) {
  gl::BindBuffer(target_, buffer_);
  // Doubling spares repeated small growth: from 256, an upload of 300 bytes gives 512, and one of
  // 2000 gives 2000.
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  gl::BufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) gl::BufferSubData(target_, 0, static_cast<GLsizeiptr>(bytes), data);
}

void StreamBuffer::bind() const { gl::BindBuffer(target_, buffer_); }

}  // namespace engine
