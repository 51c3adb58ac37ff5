#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/levels/DataManager.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"
#include "services/hub/PGManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/SettingManager.h"

namespace snipdrop::test {

struct SceneOptions {
  int maps = 3;                  ///< templates Maps/Map0 .. Map<maps-1> written to the resource root
  int numberMaps = 0;            ///< the loader's scene value; 0 lets it count the templates
  int ignoreFirstMapRandom = 0;
  int level = 0;                 ///< stored level before the first frame; 0 = fresh install
  bool hub = false;              ///< a service hub (with ads, connectivity and settings managers)
  uint32_t seed = 1234;          ///< of world.random(), which the loader draws from
};

/// The game's session objects built in code, as the main scene holds them: the hub (optional),
/// the store, the level loader, the player, the four screens with their buttons, and the game
/// controller with its level label. Level templates are tiny files in a temporary resource root.
/// Nothing runs until the test steps the first frame (which enters Home).
class GameScene : public ::testing::Test {
 protected:
  GameScene();
  ~GameScene() override;

  void build(const SceneOptions& options = {});

  void frames(int n);
  void seconds(double s) { frames(framesFor(s)); }

  Game& game() const;
  /// Name of the current map copy's root, which is its template's stem ("Map2").
  std::string mapName() const;
  bool shown(const AMenu* menu) const { return menu && menu->gameObject().activeSelf(); }
  /// Reaches Playing through the Play button, as the user does.
  void play();

  // Declared so that the world dies first, then the templates, then their component types.
  TempResources files;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceFolder> resources;
  WatchedPrefsStore prefs;
  engine::Screen screen;
  engine::LogCapture log;
  std::vector<std::string> journal;
  std::unique_ptr<engine::World> world;

  Recorded<MenuHome>* menuHome = nullptr;
  Recorded<MenuGame>* menuGame = nullptr;
  Recorded<MenuLose>* menuLose = nullptr;
  Recorded<MenuWin>* menuWin = nullptr;
  engine::Button* bPlay = nullptr;
  engine::Button* bSetting = nullptr;
  engine::Button* bBack = nullptr;
  engine::Button* bRetry = nullptr;
  engine::Button* bNext = nullptr;
  engine::Button* bSkip = nullptr;
  PressableButton* cutButton = nullptr;
  engine::Text* tLevel = nullptr;
  ResourcesManager* loader = nullptr;
  PGManager* hub = nullptr;
  NoInternetManager* noInternet = nullptr;
  SettingManager* settings = nullptr;
};

}  // namespace snipdrop::test
