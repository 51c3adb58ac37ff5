#pragma once

#include <string>
#include <vector>

namespace app {
class Runtime;
}

namespace levelcheck {

/// One thing of the home screen's level that a button covers.
struct Covered {
  std::string button;  ///< the button's object name
  std::string what;    ///< the level object's name
};

/// On the home screen of the running game's current map, the level's goal and its dangers (finish
/// zones, lose zones, traps with the whole path of a travelling saw, track ends) that a button of
/// the home screen covers, on a screen of `width` x `height` pixels. The camera's and the
/// interface's layout are taken as the game computes them; the runtime's screen size is restored.
std::vector<Covered> coveredOnHome(app::Runtime& runtime, int width, int height);

}  // namespace levelcheck
