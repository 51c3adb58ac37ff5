#pragma once

#include <cstdint>

namespace engine {

/// Names a texture of a renderer. The default names none; an id whose texture was destroyed
/// is detected by its generation and draws nothing.
struct TextureId {
  uint32_t index = 0;
  uint32_t generation = 0;

  explicit operator bool() const { return generation != 0; }
  friend bool operator==(TextureId, TextureId) = default;
};

}  // namespace engine
