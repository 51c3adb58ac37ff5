#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

/// The skeletal animation controller of a character. The game only switches it on and off (a
/// simulated ragdoll is not animated); `controller` names the animation set for the renderer.
class Animator final : public Component {
 public:
  std::string controller;
};

}  // namespace engine
