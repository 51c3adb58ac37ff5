#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// A GL buffer refilled every frame. It grows to the largest upload seen and is orphaned on
/// each upload, so the driver never waits for the previous frame to finish reading it.
class StreamBuffer {
 public:
  StreamBuffer() = default;
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  /// Creates the buffer for `target` (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER).
  void create(uint32_t target, size_t initialBytes);
  /// Binds and replaces the contents.
  void upload(const void* data, size_t bytes);
  void bind() const;
  uint32_t name() const { return buffer_; }

 private:
  uint32_t buffer_ = 0;
  uint32_t target_ = 0;
  size_t capacity_ = 0;
};

}  // namespace engine
