#pragma once

#include <string>

namespace app {
class Runtime;
}

namespace looks {

/// The look of the running game's current level as the player meets it on its screen.
struct Measure {
  /// Height of the drawn body on screen, as a share of the screen's height, and in pixels.
  float bodyShare = 0.0f;
  float bodyPixels = 0.0f;
  /// The level's content (see LevelFraming::ContentOf) lies inside the screen.
  bool contentOnScreen = false;
  /// Every drawn part of the body lies inside the screen.
  bool bodyOnScreen = false;
  /// No button or text of the four screens overlaps the level's content on screen.
  bool clearOfButtons = false;
  /// What overlapped, or lay off screen, when something did.
  std::string note;
};

/// Measures the current level on the runtime's screen, through its main camera.
Measure measure(app::Runtime& runtime);

}  // namespace looks
