#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/LineBuilder.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"

namespace engine {

class ShaderCache;

/// Draws every polyline of a frame as camera-facing strips, in one draw call.
class LinePass {
 public:
  LinePass() = default;
  ~LinePass();
  LinePass(const LinePass&) = delete;
  LinePass& operator=(const LinePass&) = delete;

  /// Builds the shader and buffers; false (logged) when the shader fails.
  /// Builds the program (from `cache` when it holds it; null: from source).
  bool init(const ShaderCache* cache = nullptr);
  /// Builds the strips for the camera of `frame` and draws them depth-tested.
  void draw(const DrawList& list, const FrameContext& frame, FrameStats& stats);

 private:
  ShaderProgram program_;
  int uViewProj_ = -1;
  uint32_t vao_ = 0;
  StreamBuffer vertexBuffer_;
  StreamBuffer indexBuffer_;
  std::vector<LineVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
