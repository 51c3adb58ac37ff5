#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/Keyboard.h"

class Game;
class DataManager;
class ResourcesManager;
class PGManager;
class Player;
class Cam;

/// Base of every behaviour of the game. Holds the process-wide references to the six objects
/// that exist once (each registers itself in its creation step), the quit flag with its teardown
/// hook, and small helpers.
class PGBehaviour : public engine::Behaviour {
 public:
  static Game* game() { return GAME.get(); }
  static DataManager* dataManager() { return DATAMANAGER.get(); }
  static ResourcesManager* resourcesManager() { return RESOURCESMANAGER.get(); }
  static PGManager* pgManager() { return PGMANAGER.get(); }
  static Player* player() { return PLAYER.get(); }
  static Cam* cam() { return CAM.get(); }

  /// Runs `lambda` once, `delay` seconds later (game time unless `unscaleTIme`); never inside this
  /// call, and never if this object is destroyed or deactivated first.
  void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);
  /// Screen width / 1248 and height / 2688: on-screen sizes against the portrait reference.
  float ScreenScaleW() const;
  float ScreenScaleH() const;
  /// Opens the platform keyboard; `action` receives the text once if the user confirms it.
  void OpenKeyboard(std::function<void(std::string)> action, std::string text,
                    engine::KeyboardKind keyboardType = engine::KeyboardKind::Default, bool autocorrection = true,
                    bool multiline = false, bool secure = false, bool alert = false, std::string textPlaceholder = {},
                    int characterLimit = 0);

 protected:
  void awake() override;
  void onApplicationQuit() override;
  void onDestroy() override;
  /// Teardown that must not run while the app quits.
  virtual void OnDisposeNotQuitting() {}

  // Templates so that each registering class instantiates its own setter where it is complete.
  template <class T = Game>
  static void setGame(T* g) { GAME = engine::Ref<Game>(g); }
  template <class T = DataManager>
  static void setDataManager(T* d) { DATAMANAGER = engine::Ref<DataManager>(d); }
  template <class T = ResourcesManager>
  static void setResourcesManager(T* r) { RESOURCESMANAGER = engine::Ref<ResourcesManager>(r); }
  template <class T = Player>
  static void setPlayer(T* p) { PLAYER = engine::Ref<Player>(p); }
  template <class T = Cam>
  static void setCam(T* c) { CAM = engine::Ref<Cam>(c); }

  bool isQuitting = false;

 private:
  /// Waits for one opened keyboard; it keeps its own session and action, so opening another
  /// keyboard meanwhile cannot make it deliver the new keyboard's text.
  static engine::Routine WaitKeyboardDone(std::shared_ptr<engine::KeyboardSession> keyboard,
                                          std::function<void(std::string)> action);

  static engine::Ref<Game> GAME;
  static engine::Ref<DataManager> DATAMANAGER;
  static engine::Ref<ResourcesManager> RESOURCESMANAGER;
  static engine::Ref<PGManager> PGMANAGER;
  static engine::Ref<Player> PLAYER;
  static engine::Ref<Cam> CAM;

  std::shared_ptr<engine::KeyboardSession> _keyboard;
  std::function<void(std::string)> _keyboardAction;
};
