#include "game/ui/ScreenFade.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"

void ScreenFade::awake() {
  PGBehaviour::awake();
  if (fadeImage) fadeImage->gameObject().setActive(false);
  // The game controller wakes first in the scene, and enters Home in its start step: listening
  // from here catches that first entry too.
  if (game() && !_listening) {
    game()->onStateChange().addListener(this, &ScreenFade::OnStateChange);
    _listening = true;
  }
}

void ScreenFade::start() {
  if (game() && !_listening) {
    game()->onStateChange().addListener(this, &ScreenFade::OnStateChange);
    _listening = true;
  }
}

void ScreenFade::onDestroy() {
  PGBehaviour::onDestroy();
  if (game() && _listening) game()->onStateChange().removeListener(this, &ScreenFade::OnStateChange);
}

void ScreenFade::OnStateChange(Game::States state) {
  if (state != Game::States::Home) return;
  // The first map of a run has nothing before it to hide.
  if (_seenHome) Play();
  _seenHome = true;
}

void ScreenFade::Play() {
  auto* tweens = world().system<engine::TweenSystem>();
  engine::Image* image = fadeImage.get();
  if (!tweens || !image || !(fadeTime > 0.0f)) return;
  tweens->kill(*image);
  glm::vec4 c = image->color();
  c.a = 1.0f;
  image->setColor(c);
  image->gameObject().setActive(true);
  engine::Ref<engine::Image> target(image);
  engine::tweenAlpha(*tweens, *image, 0.0f, fadeTime)
      .setEase(engine::Ease::InQuad)
      .setUnscaled()
      .onComplete([target] {
        if (target) target->gameObject().setActive(false);
      });
}
