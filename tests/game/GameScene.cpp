/*
 * Assembles a playable game session in code for the tests that derive from GameScene. A test calls
 * build() first, which writes the templates and the stored level, creates the world and wires
 * screens, buttons and controller together; the world is null until then. frames() then advances
 * it in fixed steps, and the first step enters Home. The other helpers read or drive the running
 * controller.
 */
#include "GameScene.h"

#include "app/EngineRegistration.h"
#include "engine/core/GameObject.h"
#include "game/Registration.h"
#include "services/ads/AdsManager.h"

namespace snipdrop::test {

GameScene::GameScene() {
  // Both sets of component types are registered before the resource folder is made on this
  // registry.
  app::registerEngineComponents(registry);
  registerGameComponents(registry);
  resources = std::make_unique<engine::ResourceFolder>(files.root(), registry);
}

GameScene::~GameScene() = default;

namespace {
// The name doubles as the journal label: a screen called "home" is expected to leave entries such
// as "home-" and "home+".
template <class M>
Recorded<M>& addMenu(engine::World& w, engine::GameObject& canvas, const std::string& name,
                     std::vector<std::string>& journal) {
  auto& menu = w.createObject(name, &canvas).addComponent<Recorded<M>>();
  menu.journal = &journal;
  menu.label = name;
  return menu;
}

engine::Button& addButton(engine::World& w, engine::GameObject& parent, const std::string& name) {
  return w.createObject(name, &parent).addComponent<engine::Button>();
}
}  // namespace

void GameScene::build(const SceneOptions& o) {
  // Templates and level are in place before the world exists, so the first frame already finds
  // them.
  for (int i = 0; i < o.maps; ++i) files.writeMap(i);
  // Level 0 writes nothing, which leaves the store as on a fresh install. The key is LEVEL with
  // version 1.
  if (o.level > 0) prefs.setInt("LEVEL1", o.level);

  world = std::make_unique<engine::World>();
  engine::World& w = *world;
  w.random().seed(o.seed);
  w.provide<engine::PrefsStore>(&prefs);
  w.provide<engine::ResourceFolder>(resources.get());
  w.provide<engine::Screen>(&screen);

  // Without this option hub, noInternet and settings stay null.
  if (o.hub) {
    // Built detached and attached at once, as a scene copy is: the hub wakes before its managers.
    engine::GameObject& h = w.createDetached("PGManager");
    hub = &h.addComponent<PGManager>();
    w.createObject("AdsManager", &h).addComponent<AdsManager>();
    noInternet = &w.createObject("NoInternetManager", &h).addComponent<NoInternetManager>();
    engine::GameObject& s = w.createObject("SettingManager", &h);
    s.setActive(false);  // the settings panel is hidden until its button is pressed
    settings = &s.addComponent<SettingManager>();
    w.attach(h, nullptr);
  }

  w.createObject("DataManager").addComponent<DataManager>();

  // Kept detached until its two scene values are set, so the loader does not wake with the
  // defaults.
  engine::GameObject& r = w.createDetached("ResourcesManager");
  loader = &r.addComponent<ResourcesManager>();
  loader->numberMaps = o.numberMaps;
  loader->ignoreFirstMapRandom = o.ignoreFirstMapRandom;
  w.attach(r, nullptr);

  w.createObject("Player").addComponent<Player>();

  // The screens come before the controller, so their start steps (which bind the buttons) run in
  // the first frame before the controller hides them.
  engine::GameObject& canvas = w.createObject("Canvas");
  menuHome = &addMenu<MenuHome>(w, canvas, "home", journal);
  bPlay = &addButton(w, menuHome->gameObject(), "Play");
  bSetting = &addButton(w, menuHome->gameObject(), "Setting");
  menuHome->bPlay = bPlay;
  menuHome->bSetting = bSetting;

  menuGame = &addMenu<MenuGame>(w, canvas, "game", journal);
  bBack = &addButton(w, menuGame->gameObject(), "Back");
  menuGame->bBack = bBack;
  engine::GameObject& holder = w.createObject("CutHolder", &menuGame->gameObject());
  cutButton = &w.createObject("Cut", &holder).addComponent<PressableButton>();
  menuGame->cutButton = cutButton;
  bSkip = &addButton(w, menuGame->gameObject(), "Skip");
  bSkip->gameObject().addComponent<BSkip>();

  menuLose = &addMenu<MenuLose>(w, canvas, "lose", journal);
  bRetry = &addButton(w, menuLose->gameObject(), "Retry");
  menuLose->bRetry = bRetry;

  menuWin = &addMenu<MenuWin>(w, canvas, "win", journal);
  bNext = &addButton(w, menuWin->gameObject(), "Next");
  menuWin->bNext = bNext;

  // The references below are filled in after the component is added; that is early enough because
  // the controller stays in state None until the first frame.
  engine::GameObject& g = w.createObject("Game");
  Game& controller = g.addComponent<Game>();
  // Placed under the canvas and not under a screen, so hiding a screen does not hide the label.
  tLevel = &w.createObject("Level", &canvas).addComponent<engine::Text>();
  controller.menuHome = menuHome;
  controller.menuGame = menuGame;
  controller.menuLose = menuLose;
  controller.menuWin = menuWin;
  controller.tLevel = tLevel;
}

void GameScene::frames(int n) {
  for (int i = 0; i < n; ++i) world->runFrame(kFrame);
}

Game& GameScene::game() const {
  Game* g = PGBehaviour::game();
  EXPECT_NE(g, nullptr);
  return *g;
}

std::string GameScene::mapName() const {
  Map* m = game().map();
  return m ? m->gameObject().name() : std::string("<none>");
}

// Needs the Home state and at least one frame already run, since the home screen binds its button
// in its start step.
void GameScene::play() {
  ASSERT_EQ(game().state(), Game::States::Home);
  bPlay->onClick().invoke();
  ASSERT_EQ(game().state(), Game::States::Playing);
}

}  // namespace snipdrop::test
