#pragma once

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/SceneCamera.h"

namespace engine::test {

/// A world drawn offscreen into a 64 x 128 frame by a camera at (0, 0, 10) looking down -z. A test
/// skips when `graphics.rendering()` is false (no OpenGL 3.3 context on the machine).
struct OffscreenScene {
  World world;
  Screen screen{64, 128};
  GraphicsSystem& graphics = install(world, screen);

  OffscreenScene() {
    GameObject& camera = world.createObject("Camera");
    camera.transform().setPosition({0, 0, 10});
    camera.addComponent<SceneCamera>();
  }

 private:
  static GraphicsSystem& install(World& world, Screen& screen) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    world.provide<Screen>(&screen);
    GraphicsConfig config;
    config.mode = GraphicsConfig::Mode::Offscreen;
    config.windowSize = {screen.width, screen.height};
    config.msaaSamples = 0;
    return GraphicsSystem::install(world, config, &screen);
  }
};

}  // namespace engine::test
