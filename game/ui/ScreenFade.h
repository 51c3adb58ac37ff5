#pragma once

#include "engine/core/Ref.h"
#include "game/session/Game.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Image;
}

/// A short fade between levels: whenever the game comes back home to a new map, `fadeImage` (a layer
/// over the whole screen that takes no touches) shows at full strength and fades out, so the map
/// is never seen being swapped. The layer is switched off between fades.
class ScreenFade : public PGBehaviour {
 public:
  engine::Ref<engine::Image> fadeImage;
  /// Seconds of real time the fade takes (it runs on while an ad stops the game's clock).
  float fadeTime = 0.45f;

  void OnStateChange(Game::States state);
  /// Starts a fade now (also used by the state change).
  void Play();

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  bool _listening = false;
  bool _seenHome = false;
};
