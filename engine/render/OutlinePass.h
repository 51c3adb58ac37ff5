#pragma once

#include <span>

#include "engine/render/DrawList.h"
#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class MeshPass;
class ShaderCache;

/// Ink lines around the opaque meshes whose material asks for one: each mesh drawn again as a
/// shell pushed out along its normals, back faces only, in one flat colour.
class OutlinePass {
 public:
  /// Builds the program (from `cache` when it holds it); false (logged) when it fails.
  bool init(const ShaderCache* cache = nullptr);
  /// Draws the outlines of `items` with the meshes `meshes` has uploaded; nothing (and no GL
  /// state touched) when no item has one.
  void draw(std::span<const MeshItem> items, const MeshPass& meshes, const FrameContext& frame, FrameStats& stats);

 private:
  ShaderProgram program_;
  int uViewProj_ = -1, uModel_ = -1, uNormalMatrix_ = -1, uWidth_ = -1, uColor_ = -1;
};

}  // namespace engine
