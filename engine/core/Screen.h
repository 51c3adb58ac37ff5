#pragma once

namespace engine {

/// Size of the screen (the window's drawable area) in pixels. The app provides one to the world
/// and keeps it current; headless runs use the portrait reference size.
struct Screen {
  int width = 1248;
  int height = 2688;
};

}  // namespace engine
