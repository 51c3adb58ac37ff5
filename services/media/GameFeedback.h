#pragma once

namespace engine {
class GameObject;
}

/// Moments of the game that are heard (and some felt).
enum class GameCue {
  Cut,       ///< the player cut the rope
  RopeSnap,  ///< a saw or another trap snapped the rope
  Switch,    ///< the body pressed a switch
  Door,      ///< a switch opened a door
  Death,     ///< the body hit a trap
  Win,       ///< the body rested in the finish zone (with the confetti)
  Lose,      ///< the level is lost
  Button,    ///< an interface button was pressed
  Music,     ///< the home and game screens' music should be playing
};

/// The game's sound and haptic feedback, one call per moment, through the hub's sound and
/// vibration managers (and so under the player's toggles). Does nothing without a hub.
namespace GameFeedback {

/// Plays `cue`; `where` places the sound in the level (it follows that object).
void Play(GameCue cue, engine::GameObject* where = nullptr);

/// The effect name of a cue under Sounds/Effects ("" for Music).
const char* EffectName(GameCue cue);
/// The music of the home and game screens, under Sounds/Musics.
inline constexpr const char* MUSIC = "theme";

}  // namespace GameFeedback
