/*
 * Drives the game as a state machine whose transitions go through setState. It stores the new
 * state, tells the listeners, then does that state's work on the screens, the map, the player and
 * the hub. Home builds the map, Playing starts the round on it, and Win or Lose closes the round
 * and leaves a screen button to lead Home again.
 */
#include "game/session/Game.h"

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/levels/DataManager.h"
#include "game/levels/LevelFraming.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/mechanics/Player.h"
#include "game/session/Menus.h"
#include "services/hub/PGManager.h"
#include "services/media/GameFeedback.h"
#include "services/media/I18nNumberedText.h"

void Game::awake() {
  PGBehaviour::awake();
  setGame(this);
}

void Game::start() { game()->setState(States::Home); }

void Game::Win() {
  if (game() && game()->state() == States::Playing) game()->setState(States::Win);
}

void Game::Lose() {
  if (game() && game()->state() == States::Playing) game()->setState(States::Lose);
}

void Game::setState(States v) {
  if (v == _state) return;
  _state = v;
  // Listeners run before the switch, so on Home they still find the old map in map(); Reset
  // replaces it afterwards.
  _onStateChange.invoke(v);
  switch (v) {
    case States::Home:
      HideAllMenus();
      menuHome->Display();
      Reset();
      if (tLevel) tLevel->setText(I18nNumberedText::Compose("Level ", dataManager()->GetLevel()));
      GameFeedback::Play(GameCue::Music);
      break;
    case States::Playing:
      if (pgManager()) pgManager()->OnGameStarted(dataManager()->GetLevel());
      HideAllMenus();
      menuGame->Display();
      player()->ResetPlayer();
      break;
    case States::Lose:
      if (pgManager()) pgManager()->OnGameFinished(false, 0.0f);
      GameFeedback::Play(GameCue::Lose);
      HideAllMenus();
      menuLose->Display();
      break;
    case States::Win:
      resourcesManager()->mapLast.reset();
      if (pgManager()) pgManager()->OnGameFinished(true, 0.0f);
      // Advances the level while the won map stays on screen; the next template is fetched when
      // Home calls Reset. Lose skips this step.
      dataManager()->NextLevel();
      HideAllMenus();
      menuWin->Display();
      break;
    case States::None:
      break;
  }
}

void Game::Reset() {
  // The old map goes at the end of this frame: its objects still exist (and still listen to
  // onStateChange) until then.
  if (_map) world().destroy(_map->gameObject());
  std::shared_ptr<engine::Prefab> templ = resourcesManager()->GetMap();
  // Emptied before the copy is made, so a failed load leaves map() null instead of pointing at the
  // map already marked for destruction.
  _map.reset();
  if (templ) {
    if (engine::GameObject* copy = templ->instantiate(world(), &gameObject())) {
      _map = engine::Ref<Map>(copy->getComponent<Map>());
    }
  }
  if (!_map) engine::Log::error("[Game] the level template has no Map component; no map to play");
  player()->ResetPlayer();
  if (LevelFraming* framing = LevelFraming::of(); framing && _map) framing->Frame(*_map);
  if (pgManager()) pgManager()->OnLevelLoaded();
}

void Game::HideAllMenus() {
  if (menuHome) menuHome->Hide();
  if (menuGame) menuGame->Hide();
  if (menuLose) menuLose->Hide();
  if (menuWin) menuWin->Hide();
}
