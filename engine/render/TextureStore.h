#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/TextureId.h"

namespace engine {

/// A new GL texture from straight-alpha RGBA8 pixels, top row first, sampled linearly and clamped
/// at its edges: what every image and text texture of the renderer is. Bound to GL_TEXTURE_2D
/// afterwards. Checks nothing: the caller knows the size is within the driver's limit.
uint32_t uploadRgbaTexture(int width, int height, const uint8_t* rgba);

/// The renderer's image textures (sprites, raw textures), named by generation-checked ids so
/// a stale id is refused instead of drawing someone else's texture. Needs a current GL context.
class TextureStore {
 public:
  TextureStore() = default;
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  /// A texture from straight-alpha RGBA8 pixels, top row first. Empty id (and an error line
  /// naming `name`) for a bad size or too few pixels.
  TextureId create(int width, int height, std::span<const uint8_t> rgba, const std::string& name);
  /// Loads an image file (PNG, JPEG, ...). Empty id (and an error line naming the file) when it
  /// cannot be read.
  TextureId load(const std::string& path);
  /// Frees the texture; later uses of the id draw nothing. Unknown ids are ignored.
  void destroy(TextureId id);

  /// GL name of a live texture, 0 for an empty or stale id.
  uint32_t glName(TextureId id) const;
  /// Size in pixels, {0, 0} for an empty or stale id.
  glm::ivec2 size(TextureId id) const;
  size_t liveCount() const;

 private:
  struct Slot {
    uint32_t name = 0;
    glm::ivec2 size{0, 0};
    uint32_t generation = 0;
  };
  const Slot* slot(TextureId id) const;

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace engine
