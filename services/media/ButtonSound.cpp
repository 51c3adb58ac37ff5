/*
 * Hooks the button cue to the click of its object's Button; without one, start does nothing.
 */
#include "services/media/ButtonSound.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "services/media/GameFeedback.h"

void ButtonSound::start() {
  if (engine::Button* button = gameObject().getComponent<engine::Button>()) {
    button->onClick().addListener([] { GameFeedback::Play(GameCue::Button); });
  }
}
