#pragma once

#include <string>

#include "engine/render/FrameContext.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

/// A program that draws camera-facing quads (particles, decals): built at its first use, then
/// put in use with the frame's view-projection and the camera's right and up axes.
class BillboardProgram {
 public:
  /// Sources must stay valid (string literals); the cache, when given, must outlive this.
  void set(std::string name, const char* vertexSource, const char* fragmentSource, const ShaderCache* cache) {
    program_.set(std::move(name), vertexSource, fragmentSource, cache);
  }
  /// The program in use with the camera's uniforms set; null when it does not build.
  const ShaderProgram* use(const FrameContext& frame);

 private:
  DeferredProgram program_;
  int uViewProj_ = -1, uRight_ = -1, uUp_ = -1;
};

}  // namespace engine
