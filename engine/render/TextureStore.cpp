/*
 * Keeps GL textures in an array of slots and hands out ids of index and generation instead of GL
 * names. create() takes a freed slot or appends one, and destroy() deletes the texture and puts
 * the slot on the free list. Lookups go through slot(), which turns down ids whose generation has
 * passed. A GL context must be current for creating and destroying, the destructor included.
 */
#include "engine/render/TextureStore.h"

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/Image.h"

namespace engine {

uint32_t uploadRgbaTexture(int width, int height, const uint8_t* rgba) {
  GLuint texture = 0;
  gl::GenTextures(1, &texture);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  // RGBA rows are a multiple of four bytes long, so this alignment reads them without padding at
  // any width.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // There are no mipmaps, and GL's default minifying filter would need them for the texture to be
  // complete.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

TextureStore::~TextureStore() {
  for (Slot& s : slots_) {
    if (s.name != 0) gl::DeleteTextures(1, &s.name);
  }
}

TextureId TextureStore::create(int width, int height, std::span<const uint8_t> rgba, const std::string& name) {
  GLint maxSize = 0;
  gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    Log::error("[render] texture '" + name + "' has size " + std::to_string(width) + "x" +
               std::to_string(height) + " (1.." + std::to_string(maxSize) + " per side allowed)");
    return {};
  }
  const size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // A longer span is accepted and its tail ignored.
  if (rgba.size() < needed) {
    Log::error("[render] texture '" + name + "' got " + std::to_string(rgba.size()) + " bytes, " +
               std::to_string(needed) + " needed");
    return {};
  }
  const GLuint texture = uploadRgbaTexture(width, height, rgba.data());

  uint32_t index = 0;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  s.name = texture;
  s.size = {width, height};
  // A new slot starts at 1, destroy() makes it 2 and reuse makes it 3, so an id from the first use
  // no longer matches.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 means "no texture"
  return {index, s.generation};
}

TextureId TextureStore::load(const std::string& path) {
  PixelImage image;
  if (!loadImage(path, image)) return {};
  return create(image.width, image.height, image.rgba, path);
}

void TextureStore::destroy(TextureId id) {
  // Ignoring stale ids also keeps a second destroy() from putting the slot on the free list twice,
  // where two textures would end up sharing it.
  if (slot(id) == nullptr) return;
  Slot& s = slots_[id.index];
  gl::DeleteTextures(1, &s.name);
  s.name = 0;
  s.size = {0, 0};
  ++s.generation;  // outstanding ids no longer match
  if (s.generation == 0) s.generation = 1;
  free_.push_back(id.index);
}

const TextureStore::Slot* TextureStore::slot(TextureId id) const {
  if (!id || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.generation == id.generation && s.name != 0 ? &s : nullptr;
}

uint32_t TextureStore::glName(TextureId id) const {
  const Slot* s = slot(id);
  return s != nullptr ? s->name : 0;
}

glm::ivec2 TextureStore::size(TextureId id) const {
  const Slot* s = slot(id);
  return s != nullptr ? s->size : glm::ivec2(0);
}

// Holds because a slot is either in use or on the free list exactly once.
size_t TextureStore::liveCount() const { return slots_.size() - free_.size(); }

}  // namespace engine
