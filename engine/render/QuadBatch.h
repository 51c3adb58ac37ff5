#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/render/StreamBuffer.h"

namespace engine {

/// Quads drawn in one instanced call: each instance is the unit square's four corners (-0.5 to
/// 0.5, attribute 0) placed by its own record, whose fields feed attributes 1 and up. The
/// program and the GL state are the caller's.
class QuadBatch {
 public:
  /// One field of the instance record.
  struct Field {
    int components;
    uint32_t type;  ///< GL_FLOAT, or GL_UNSIGNED_BYTE read as 0..1
    size_t offset;
  };

  QuadBatch() = default;
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  /// Sets up the corners and the instance record of `stride` bytes with `fields` (attributes
  /// 1, 2, ... in order), room for `reserve` instances to start with.
  void create(size_t stride, std::initializer_list<Field> fields, size_t reserve);
  /// Uploads `count` records and draws them.
  void draw(const void* records, size_t count);

 private:
  uint32_t vao_ = 0;
  uint32_t corners_ = 0;
  size_t stride_ = 0;
  StreamBuffer instances_;
};

}  // namespace engine
