#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Environment.h"

namespace engine {

/// Per-frame values every render pass reads.
struct FrameContext {
  glm::mat4 view{1.0f};
  glm::mat4 viewProjection{1.0f};
  glm::vec3 eye{0.0f};
  glm::ivec2 viewport{1, 1};
  Environment environment;
};

}  // namespace engine
