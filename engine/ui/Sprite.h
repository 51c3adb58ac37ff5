#pragma once

#include <glm/vec4.hpp>

#include <string>

#include "engine/render/TextureId.h"

namespace engine {

/// A picture for an Image: a renderer texture and the part of it shown (u0, v0, u1, v1; v = 0 is
/// the texture's top row). Shared between the images that show it.
struct Sprite {
  TextureId texture;
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
  std::string name;
};

}  // namespace engine
