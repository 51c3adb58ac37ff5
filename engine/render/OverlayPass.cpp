/*
 * Turns overlay items into textured or filled quads in pixel coordinates and draws them with as
 * few GL calls as their order allows. draw() and warmUp() both clear the shared vertex and batch
 * lists, fill them through addQuad() and addShapedRect(), and hand over to drawBatches(), which
 * uploads everything at once and draws batch by batch. Four quads' corners need no index data of
 * their own: one repeating index pattern serves every quad and only grows. init() must succeed
 * before either is called.
 */
#include "engine/render/OverlayPass.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/GlApi.h"
#include "engine/render/LineBuilder.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureStore.h"

namespace engine {
namespace {

// Corners (top-left, top-right, bottom-right, bottom-left) of a box whose top-left sits at
// `offset` from `origin`, turned by `rotation` around `origin` (counter-clockwise on screen,
// where y points down).
void boxCorners(glm::vec2 origin, glm::vec2 offset, glm::vec2 size, float rotation, glm::vec2 out[4]) {
  // The order of these corners must match the texture coordinates in addQuad() and the local
  // positions in addShapedRect().
  const glm::vec2 local[4] = {offset, offset + glm::vec2(size.x, 0.0f), offset + size, offset + glm::vec2(0.0f, size.y)};
  if (rotation == 0.0f) {
    for (int i = 0; i < 4; ++i) out[i] = origin + local[i];
    return;
  }
  const float c = std::cos(rotation);
  const float s = std::sin(rotation);
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 p = local[i];
    // With y pointing down, a quarter turn takes (1, 0) to (0, -1), which is up on screen and so
    // counter-clockwise.
    out[i] = origin + glm::vec2(c * p.x + s * p.y, -s * p.x + c * p.y);
  }
}

// Half size of a plain rectangle's shape: far beyond any quad, so nothing of it fades.
constexpr float kNoEdge = 1.0e6f;

}  // namespace

OverlayPass::~OverlayPass() {
  // The names are still 0 if init() failed or did not run, and then there is nothing to delete.
  if (vao_ != 0) gl::DeleteVertexArrays(1, &vao_);
  if (indexBuffer_ != 0) gl::DeleteBuffers(1, &indexBuffer_);
}

bool OverlayPass::init(const ShaderCache* cache) {
  struct Source {
    const char* name;
    const char* vertex;
    const char* fragment;
  };
  // The rows must stay in the order of Mode, because programs_ is indexed by it.
  const Source sources[static_cast<size_t>(Mode::Count)] = {
      {"overlay images", shaders::kOverlayVertex, shaders::kOverlayImageFragment},
      {"overlay texts", shaders::kOverlayTextVertex, shaders::kOverlayTextFragment},
      {"overlay shaped images", shaders::kOverlayVertex, shaders::kOverlayShapedImageFragment},
      {"overlay shaped fills", shaders::kOverlayVertex, shaders::kOverlayShapedFillFragment},
  };
  for (size_t i = 0; i < static_cast<size_t>(Mode::Count); ++i) {
    programs_[i].program.set(sources[i].name, sources[i].vertex, sources[i].fragment, cache);
  }
  // Texts and rounded fills are on every screen: a failure to build them fails the renderer now.
  if (!program(Mode::Text) || !program(Mode::ShapedFill)) return false;

  gl::GenVertexArrays(1, &vao_);
  // The attribute layout and index buffer set up below are recorded in this vertex array, so
  // drawBatches() only has to bind it again.
  gl::BindVertexArray(vao_);
  vertexBuffer_.create(GL_ARRAY_BUFFER, 512 * 4 * sizeof(Vertex));
  vertexBuffer_.bind();
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
  gl::EnableVertexAttribArray(2);
  // Colours are four bytes that GL scales to 0..1, so a byte of 255 reaches the shader as 1.0.
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, outline)));
  gl::EnableVertexAttribArray(5);
  gl::VertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, localX)));
  gl::EnableVertexAttribArray(6);
  gl::VertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, shape)));
  gl::GenBuffers(1, &indexBuffer_);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);  // recorded in the VAO
  // Room for the first 512 quads, the same number as the vertex buffer starts with.
  ensureIndices(512);
  gl::BindVertexArray(0);
  vertices_.reserve(512 * 4);
  batches_.reserve(128);
  return true;
}

const ShaderProgram* OverlayPass::program(Mode mode) {
  Program& p = programs_[static_cast<size_t>(mode)];
  bool built = false;
  const ShaderProgram* program = p.program.get(&built);
  // Uniform locations belong to a built program, so they are looked up only in the call that built
  // it.
  if (built) {
    p.uScreen = program->uniform("uScreen");
    p.uTexture = program->uniform("uTexture");
  }
  return program;
}

// Binding the index buffer here changes whichever vertex array is bound, so callers bind vao_
// first. Capacity doubles: 1300 quads after 512 gives 2048. A request for 0 returns at once, so
// the doubling starts from a nonzero number.
void OverlayPass::ensureIndices(size_t quads) {
  if (quads <= indexQuads_) return;
  size_t capacity = indexQuads_ == 0 ? quads : indexQuads_;
  while (capacity < quads) capacity *= 2;
  // The index pattern never changes, so it is written once per growth, not per frame.
  indexScratch_.resize(capacity * 6);
  for (uint32_t q = 0; q < capacity; ++q) {
    const uint32_t b = q * 4;
    // Two triangles share the diagonal from the first corner to the third: quad 1 gets 4, 5, 6 and
    // 4, 6, 7.
    const uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    for (int k = 0; k < 6; ++k) indexScratch_[q * 6 + static_cast<uint32_t>(k)] = pattern[k];
  }
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(uint32_t)),
                 indexScratch_.data(), GL_STATIC_DRAW);
  indexQuads_ = capacity;
}

void OverlayPass::addQuad(Mode mode, uint32_t texture, const glm::vec2 corners[4], glm::vec4 uv, uint32_t color,
                          uint32_t outline) {
  const uint32_t quad = static_cast<uint32_t>(vertices_.size() / 4);
  // Only the last batch may be extended, which keeps submission order. An image, a text and the
  // same image again make three batches, since merging the images would change what covers what.
  if (batches_.empty() || batches_.back().mode != mode || batches_.back().texture != texture) {
    batches_.push_back({mode, texture, quad, 0});
  }
  ++batches_.back().quads;
  // The uv rectangle holds left, top, right, bottom. Local position and shape start at zero;
  // callers that need a shape write it into the last four vertices afterwards.
  vertices_.push_back({corners[0].x, corners[0].y, uv.x, uv.y, color, outline, 0, 0, {0, 0, 0, 0}});
  vertices_.push_back({corners[1].x, corners[1].y, uv.z, uv.y, color, outline, 0, 0, {0, 0, 0, 0}});
  vertices_.push_back({corners[2].x, corners[2].y, uv.z, uv.w, color, outline, 0, 0, {0, 0, 0, 0}});
  vertices_.push_back({corners[3].x, corners[3].y, uv.x, uv.w, color, outline, 0, 0, {0, 0, 0, 0}});
}

// The shape data stays unrotated while the corners are turned, so the shader can work out the
// rounded edge as if the rectangle were upright. The quad is larger than the rectangle, and both
// positions and texture coordinates have to grow by the same margin.
void OverlayPass::addShapedRect(const Rect2D& rect, uint32_t texture, glm::vec4 uv, uint32_t color) {
  const glm::vec2 half = glm::abs(rect.size) * 0.5f;
  // A radius cannot exceed half the shorter side: a 100 by 20 rectangle asking for 30 gets 10.
  const float radius = glm::clamp(rect.cornerRadius, 0.0f, std::min(half.x, half.y));
  const float softness = std::max(rect.softness, 0.0f);
  // The quad grows by the blur plus a pixel so the faded edge is not cut off.
  const glm::vec2 grow(softness + 1.0f);
  glm::vec2 corners[4];
  // A 100 by 20 rectangle with softness 4 grows by 5 on each side, to 110 by 30.
  boxCorners(rect.center, -half - grow, (half + grow) * 2.0f, rect.rotation, corners);
  // Texture coordinates stretch with the grown quad so the image stays where the rect is.
  const glm::vec2 uvPerPixel = glm::vec2(uv.z - uv.x, uv.w - uv.y) / glm::max(half * 2.0f, glm::vec2(1e-3f));
  const glm::vec4 grownUv(uv.x - grow.x * uvPerPixel.x, uv.y - grow.y * uvPerPixel.y, uv.z + grow.x * uvPerPixel.x,
                          uv.w + grow.y * uvPerPixel.y);
  addQuad(texture == 0 ? Mode::ShapedFill : Mode::ShapedImage, texture, corners, grownUv, color, 0);
  // The same four corners before rotation, measured from the centre, in the order boxCorners()
  // wrote them.
  const glm::vec2 local[4] = {-half - grow, {half.x + grow.x, -half.y - grow.y}, half + grow,
                              {-half.x - grow.x, half.y + grow.y}};
  for (int i = 0; i < 4; ++i) {
    Vertex& v = vertices_[vertices_.size() - 4 + static_cast<size_t>(i)];
    v.localX = local[i].x;
    v.localY = local[i].y;
    v.shape[0] = half.x;
    v.shape[1] = half.y;
    v.shape[2] = radius;
    v.shape[3] = softness;
  }
}

void OverlayPass::draw(const DrawList& list, const FrameContext& frame, TextCache& texts,
                       const TextureStore& textures, FrameStats& stats) {
  if (list.overlay().empty()) return;
  vertices_.clear();
  batches_.clear();
  const glm::vec4 fullUv(0.0f, 0.0f, 1.0f, 1.0f);
  glm::vec2 corners[4];
  for (const OverlayItem& item : list.overlay()) {
    switch (item.kind) {
      case OverlayItem::Kind::Rect:
      case OverlayItem::Kind::Image: {
        // A plain rectangle samples no texture (0).
        const bool image = item.kind == OverlayItem::Kind::Image;
        const uint32_t texture = image ? textures.glName(item.texture) : 0;
        // Here and in the text case, continue goes on with the item loop, so a skipped item is not
        // counted in overlayItems.
        if (image && texture == 0) continue;  // destroyed since the item was queued
        if (item.rect.cornerRadius > 0.0f || item.rect.softness > 0.0f) {
          addShapedRect(item.rect, texture, item.uv, packColor(item.color));
        } else {
          boxCorners(item.rect.center, -item.rect.size * 0.5f, item.rect.size, item.rect.rotation, corners);
          // A plain rectangle shares its mode with rounded fills, so neighbours of both sorts land
          // in one batch.
          addQuad(image ? Mode::Image : Mode::ShapedFill, texture, corners, item.uv, packColor(item.color), 0);
          if (!image) {
            // No edge within a million pixels: coverage() is exactly 1 everywhere in the quad.
            for (size_t i = vertices_.size() - 4; i < vertices_.size(); ++i) {
              vertices_[i].shape[0] = kNoEdge;
              vertices_[i].shape[1] = kNoEdge;
            }
          }
        }
        break;
      }
      case OverlayItem::Kind::Text: {
        const TextTexture& text = texts.get(list.textOf(item), item.style);
        if (text.texture == 0) continue;
        const TextPlacement& at = item.placement;
        const glm::vec2 size = glm::vec2(text.size) * at.scale;
        // The pivot is a fraction of the size: (0.5, 0.5) on an 80 by 20 text gives (-40, -10),
        // which centres it on the position.
        glm::vec2 offset = -at.pivot * size;
        if (at.rotation == 0.0f && at.scale == 1.0f) {
          // Unscaled, upright text lands on whole pixels so its glyphs stay crisp.
          offset = glm::round(at.position + offset) - at.position;
        }
        boxCorners(at.position, offset, size, at.rotation, corners);
        addQuad(Mode::Text, text.texture, corners, fullUv, packColor(at.color), packColor(at.outlineColor));
        break;
      }
    }
    ++stats.overlayItems;
  }
  drawBatches(frame, stats);
}

// Replaces whatever the vertex and batch lists held, and really draws its quads into the top-left
// corner of the current target, so call it before the content that should be seen there.
void OverlayPass::warmUp(const FrameContext& frame, std::span<const uint32_t> textures, FrameStats& stats) {
  if (textures.empty()) return;
  vertices_.clear();
  batches_.clear();
  const glm::vec2 corners[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // Each change of texture starts a new batch, so different textures are each bound and drawn
  // once.
  for (uint32_t texture : textures) addQuad(Mode::Text, texture, corners, glm::vec4(0, 0, 1, 1), 0xffffffffu, 0xff000000u);
  const uint32_t image = textures.front();
  addQuad(Mode::Image, image, corners, glm::vec4(0, 0, 1, 1), 0xffffffffu, 0);
  Rect2D rounded;
  rounded.center = {2, 2};
  rounded.size = {4, 4};
  rounded.cornerRadius = 1.0f;
  // Texture 0 selects the shaped fill and the next call's texture the shaped image, which
  // completes the four modes.
  addShapedRect(rounded, 0, glm::vec4(0, 0, 1, 1), 0xffffffffu);
  addShapedRect(rounded, image, glm::vec4(0, 0, 1, 1), 0xffffffffu);
  drawBatches(frame, stats);
}

void OverlayPass::drawBatches(const FrameContext& frame, FrameStats& stats) {
  if (vertices_.empty()) return;

  gl::BindVertexArray(vao_);
  // Must follow the binding of vao_, as growing the indices rebinds the index buffer. It also has
  // to precede the draws, which read up to six indices for each quad collected.
  ensureIndices(vertices_.size() / 4);
  vertexBuffer_.upload(vertices_.data(), vertices_.size() * sizeof(Vertex));
  gl::ActiveTexture(GL_TEXTURE0);
  // The overlay covers the scene by order alone, so depth is neither tested nor written. Culling
  // is off, so a quad shows whichever way its corners wind.
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const Program* current = nullptr;
  uint32_t boundTexture = 0;
  for (const Batch& batch : batches_) {
    const ShaderProgram* program = this->program(batch.mode);
    // Later batches are unaffected by a skipped one, because each carries its own first quad.
    if (!program) continue;  // logged when it failed to build
    const Program& p = programs_[static_cast<size_t>(batch.mode)];
    if (&p != current) {
      program->use();
      gl::Uniform2f(p.uScreen, static_cast<float>(frame.viewport.x), static_cast<float>(frame.viewport.y));
      gl::Uniform1i(p.uTexture, 0);
      current = &p;
    }
    // Untextured batches leave the last texture bound, so a following batch with that same texture
    // need not bind it again.
    if (batch.texture != 0 && batch.texture != boundTexture) {
      gl::BindTexture(GL_TEXTURE_2D, batch.texture);
      boundTexture = batch.texture;
    }
    // The last argument is a byte offset into the index buffer: a batch starting at quad 3 begins
    // at 3 * 6 * 4 = 72.
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quads * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<size_t>(batch.firstQuad) * 6 * sizeof(uint32_t)));
    ++stats.drawCalls;
    stats.triangles += batch.quads * 2;
  }
  gl::BindVertexArray(0);
  // Depth writes are turned back on because a later depth clear obeys this mask.
  gl::DepthMask(GL_TRUE);
}

}  // namespace engine
