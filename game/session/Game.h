#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Text;
}
class Map;
class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;

/// The single game controller: owns the game state, switches the screens, replaces the level's
/// map on every return home and tells the service hub when a game starts and ends.
class Game : public PGBehaviour {
 public:
  enum class States { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
  using StateChangeEvent = engine::Event<States>;

  States state() const { return _state; }
  /// Runs the transition: nothing if V is the current state; otherwise stores V, raises
  /// onStateChange (listeners see the new state) and then performs V's side effects.
  void setState(States v);
  StateChangeEvent& onStateChange() { return _onStateChange; }

  /// Win or lose the level; both act only while the registered controller is Playing.
  void Win();
  void Lose();
  /// Replaces the map by a new copy of the current level's template and resets the player.
  void Reset();
  Map* map() const { return _map.get(); }

  engine::Ref<MenuHome> menuHome;
  engine::Ref<MenuGame> menuGame;
  engine::Ref<MenuLose> menuLose;
  engine::Ref<MenuWin> menuWin;
  engine::Ref<engine::Text> tLevel;

 protected:
  void awake() override;
  void start() override;

 private:
  void HideAllMenus();

  States _state = States::None;
  StateChangeEvent _onStateChange;
  engine::Ref<Map> _map;
};
