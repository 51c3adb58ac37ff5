#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FrameContext.h"
#include "engine/render/FrameStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"

namespace engine {

class ShaderCache;

class TextCache;
class TextureStore;

/// Draws the 2D overlay in screen pixels, in submission order. Neighbouring items of the same
/// kind (plain or rounded rectangle, image, text) and texture share one draw call.
class OverlayPass {
 public:
  OverlayPass() = default;
  ~OverlayPass();
  OverlayPass(const OverlayPass&) = delete;
  OverlayPass& operator=(const OverlayPass&) = delete;

  /// Builds the shader and buffers; false (logged) when the shader fails.
  /// Builds the program (from `cache` when it holds it; null: from source).
  bool init(const ShaderCache* cache = nullptr);
  /// Draws the overlay items over everything; texts are fetched from (or rasterized into) `texts`.
  void draw(const DrawList& list, const FrameContext& frame, TextCache& texts, const TextureStore& textures,
            FrameStats& stats);
  /// Draws small quads of each kind through the same calls and states as draw(): every program
  /// drawn once, and built first where it waits for its first use. A text quad for each of
  /// `textures` (made like a text's), and the images with the first.
  void warmUp(const FrameContext& frame, std::span<const uint32_t> textures, FrameStats& stats);

 private:
  struct Vertex {
    float x, y, u, v;
    uint32_t color;
    uint32_t outline;
    // Rounded and soft rectangles: position relative to the rectangle's centre (unrotated),
    // and its half size, corner radius and softness, all in pixels.
    float localX, localY;
    float shape[4];
  };
  // Each kind of quad has its own program. Plain rectangles are filled by the rounded ones'
  // program, with a shape whose edge lies far outside the quad (full coverage, the same pixels):
  // one program fewer for a software driver to compile at the first frame.
  enum class Mode : uint8_t { Image, Text, ShapedImage, ShapedFill, Count };
  struct Batch {
    Mode mode;
    uint32_t texture;  // 0 for the untextured kinds
    uint32_t firstQuad;
    uint32_t quads;
  };

  void addQuad(Mode mode, uint32_t texture, const glm::vec2 corners[4], glm::vec4 uv, uint32_t color,
               uint32_t outline);
  void addShapedRect(const Rect2D& rect, uint32_t texture, glm::vec4 uv, uint32_t color);
  void ensureIndices(size_t quads);
  /// Uploads the quads collected and draws them batch by batch.
  void drawBatches(const FrameContext& frame, FrameStats& stats);

  struct Program {
    DeferredProgram program;  // images' programs are built at the first image
    int uScreen = -1, uTexture = -1;
  };
  /// The program of `mode`, built (and its uniforms found) at its first use; null if it does not build.
  const ShaderProgram* program(Mode mode);
  Program programs_[static_cast<size_t>(Mode::Count)];
  uint32_t vao_ = 0;
  uint32_t indexBuffer_ = 0;
  size_t indexQuads_ = 0;
  StreamBuffer vertexBuffer_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<uint32_t> indexScratch_;
};

}  // namespace engine
