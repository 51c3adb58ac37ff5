/*
 * Assembles a complete hub in a temporary directory, so that tests drive the real managers with
 * recorded or switchable surroundings. build() drops the previous world, writes the patched
 * configuration and the test's files, creates the services, and then puts the object tree together
 * and attaches it. The world gets raw pointers to services the fixture owns, so it has to go
 * before they do, both on a rebuild and at the end. The store, the log and the recorded rumbles
 * belong to the fixture and carry over from one build() to the next.
 */
#include "MediaFixture.h"

#include <stdlib.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteLoader.h"
#include "engine/ui/Text.h"
#include "services/hub/ABTestingManager.h"
#include "services/media/I18nResourcesManager.h"
#include "services/media/PushNotificationManager.h"

namespace snipdrop::test {

namespace fs = std::filesystem;

// mkdtemp replaces the six X characters in place, so it is given the string's own buffer and the
// result is read from the same string.
MediaFixture::MediaFixture() {
  std::string pattern = (fs::temp_directory_path() / "snipdrop-media-XXXXXX").string();
  if (mkdtemp(pattern.data())) dir = pattern;
  fs::create_directories(dir / "assets");
}

// The world goes first because its components may still use the resources and services while
// shutting down. Removal takes an error code, so a file that cannot be deleted does not throw out
// of the destructor.
MediaFixture::~MediaFixture() {
  if (world && !world->isQuitting()) world->shutdown();
  world.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

fs::path MediaFixture::sourceAssets() {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  return fs::path(src ? src : ".") / "assets";
}

// Creates parent folders as needed, so "Sprites/I18n/FR.png" works in an empty directory. The
// configuration file is the exception to writing ahead: build() overwrites it.
void MediaFixture::write(const std::string& rel, const std::string& text) {
  const fs::path file = dir / "assets" / rel;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The flag brings in inactive objects, as tests also ask about hidden buttons. The first match
// wins, so names must be unique in the hub; null means no such button.
engine::Button* MediaFixture::button(const std::string& name) const {
  for (engine::Button* b : world->findAll<engine::Button>(true)) {
    if (b->gameObject().name() == name) return b;
  }
  return nullptr;
}

namespace {

engine::Button& addButton(engine::World& w, engine::GameObject& parent, const std::string& name) {
  engine::GameObject& o = w.createObject(name, &parent);
  o.addComponent<engine::Image>();
  return o.addComponent<engine::Button>();
}

}  // namespace

// The assertions here leave build() but not the test that called it. Pointers taken from an
// earlier build, such as `sound` or an audio source, are dead once this starts.
void MediaFixture::build(const MediaSetup& setup) {
  // Has to come before the services below are replaced, because assigning the new ones destroys
  // those the old world points to.
  if (world && !world->isQuitting()) world->shutdown();
  world.reset();

  // The shipped configuration with this test's switches.
  std::ifstream shipped(sourceAssets() / "Config" / "PGConfigData.json");
  nlohmann::json config = nlohmann::json::parse(shipped, nullptr, false);
  ASSERT_TRUE(config.is_object());
  config["SoundEffect"] = setup.soundEffect;
  config["SoundMusic"] = setup.soundMusic;
  config["Vibration"] = setup.vibration;
  config["RateBoxShow"] = setup.rateBoxShow;
  config["appleId"] = setup.appleId;
  config["ABSamples"] = setup.abSamples;
  config["activeLogs"] = nlohmann::json::array();
  write("Config/PGConfigData.json", config.dump());
  // A second build() in the same test finds the folder already there, and copying again onto
  // existing files would fail.
  if (setup.realSounds && !fs::exists(dir / "assets" / "Sounds")) {
    fs::copy(sourceAssets() / "Sounds", dir / "assets" / "Sounds", fs::copy_options::recursive);
  }
  // Files of earlier builds stay in the directory, so a later setup can add a language but not
  // take one away.
  for (const auto& [rel, text] : setup.files) write(rel + ".json", text);

  resources = std::make_unique<engine::ResourceFolder>(dir / "assets", registry);
  resources->registerLoader<engine::AudioClip>(
      {".wav", ".ogg"}, [](const fs::path& p) { return engine::AudioClip::load(p); }, 64u << 20);
  // There is no renderer, so the getter returns null. Sprites still load with their names, which
  // is enough for the tests.
  engine::registerSpriteLoader(*resources, [] { return nullptr; });

  // `network` is read at each probe, so a test can change it after build(), and `probes` tells how
  // often it was asked.
  reachability = std::make_unique<engine::Reachability>([this] {
    ++probes;
    return network;
  });
  // The rumble holds references to fixture members: calls land in `rumbles`, and flipping
  // `controllerAttached` later takes effect at once.
  haptics = std::make_unique<engine::Haptics>(std::make_unique<RecordingRumble>(rumbles, controllerAttached));

  world = std::make_unique<engine::World>();
  engine::World& w = *world;
  // Services are provided before the tree is attached, so components find them when they wake.
  w.provide<engine::PrefsStore>(&prefs);
  w.provide<engine::ResourceFolder>(resources.get());
  w.provide<engine::Reachability>(reachability.get());
  w.provide<engine::Haptics>(haptics.get());
  w.addSystem<engine::AudioSystem>(engine::AudioDeviceSettings{.mode = setup.audio});

  // Built detached and attached at once, as a scene copy is: the hub wakes before its managers.
  engine::GameObject& h = w.createDetached("PGManager");
  hub = &h.addComponent<PGManager>();
  data = &w.createObject("PGDataManager", &h).addComponent<PGDataManager>();
  w.createObject("ABTestingManager", &h).addComponent<ABTestingManager>();
  engine::GameObject& i = w.createObject("I18nManager", &h);
  i18n = &i.addComponent<I18nManager>();
  i18n->i18NResourcesManager =
      engine::Ref<I18nResourcesManager>(&w.createObject("I18nResourcesManager", &i).addComponent<I18nResourcesManager>());
  sound = &w.createObject("SoundManager", &h).addComponent<SoundManager>();
  vibration = &w.createObject("VibrationManager", &h).addComponent<VibrationManager>();
  engine::GameObject& n = w.createObject("NoInternetManager", &h);
  noInternet = &n.addComponent<NoInternetManager>();
  overlay = &w.createObject("Overlay", &n);
  noInternet->canvas = engine::Ref<engine::GameObject>(overlay);
  engine::GameObject& r = w.createObject("RateManager", &h);
  rate = &r.addComponent<RateManager>();
  engine::GameObject& box = w.createObject("RateBox", &r);
  rateBox = &box.addComponent<engine::RateBox>();
  engine::GameObject& dialog = w.createObject("Dialog", &box);
  rateBox->dialog = engine::Ref<engine::GameObject>(&dialog);
  rateBox->bRate = engine::Ref<engine::Button>(&addButton(w, dialog, "Rate"));
  rateBox->bLater = engine::Ref<engine::Button>(&addButton(w, dialog, "Later"));
  rateBox->bNever = engine::Ref<engine::Button>(&addButton(w, dialog, "Never"));
  w.createObject("PushNotificationManager", &h).addComponent<PushNotificationManager>();

  engine::GameObject& s = w.createObject("SettingManager", &h);
  // Made inactive before the component is added, so the panel does not start with the hub but
  // waits for Show().
  s.setActive(false);
  settings = &s.addComponent<SettingManager>();
  if (setup.settingsPanel) {
    engine::GameObject& bts = w.createObject("Buttons", &s);
    settings->panelBts = engine::Ref<engine::GameObject>(&bts);
    settings->bSoundEffect = engine::Ref<engine::Button>(&addButton(w, bts, "SoundEffect"));
    settings->bSoundMusic = engine::Ref<engine::Button>(&addButton(w, bts, "SoundMusic"));
    settings->bVibration = engine::Ref<engine::Button>(&addButton(w, bts, "Vibration"));
    settings->bLang = engine::Ref<engine::Button>(&addButton(w, bts, "Lang"));
    settings->bClose = engine::Ref<engine::Button>(&addButton(w, s, "Close"));
    settings->bDataPrivacy = engine::Ref<engine::Button>(&addButton(w, s, "Privacy"));
    engine::Button& version = addButton(w, s, "Version");
    settings->bVersion = engine::Ref<engine::Button>(&version);
    versionText = &w.createObject("Label", &version.gameObject()).addComponent<engine::Text>();
    settings->tVersion = engine::Ref<engine::Text>(versionText);
    statusText = &w.createObject("Status", &s).addComponent<engine::Text>();
    settings->tStatus = engine::Ref<engine::Text>(statusText);
  }
  // Attaching wakes the hub, which could destroy itself there. The Ref notices that, whereas the
  // raw `hub` would dangle.
  engine::Ref<PGManager> alive(hub);
  w.attach(h, nullptr);
  ASSERT_TRUE(alive) << "the hub stays";
  frames(1);
}

// The default step is a sixtieth of a second, so frames(300) advances five seconds.
void MediaFixture::frames(int n, double dt) {
  for (int k = 0; k < n; ++k) world->runFrame(dt);
}

}  // namespace snipdrop::test
