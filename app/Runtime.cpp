#include "app/Runtime.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include "app/EngineRegistration.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PointerView.h"
#include "engine/physics/BulletAllocator.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Letterbox.h"
#include "engine/render/TextCache.h"
#include "engine/render/Window.h"
#include "engine/rope/RopeSystem.h"
#include "engine/sdk/ads/AdSdk.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SpriteLoader.h"
#include "engine/ui/UiRenderSystem.h"
#include "game/Registration.h"

namespace app {

namespace {

// Finger input sees the world through the main camera and gives way to the interface.
class CameraPointerView final : public engine::PointerView {
 public:
  explicit CameraPointerView(engine::World& world) : world_(world) {}

  bool screenRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const override {
    engine::SceneCamera* cam = engine::SceneCamera::main(world_);
    if (!cam) return false;
    const engine::Ray r = cam->screenPointToRay(screen, size());
    origin = r.origin;
    direction = r.direction;
    return true;
  }
  bool worldToScreen(const glm::vec3& world, glm::vec2& screen) const override {
    engine::SceneCamera* cam = engine::SceneCamera::main(world_);
    if (!cam) return false;
    const glm::vec3 s = cam->worldToScreenPoint(world, size());
    if (s.z > 1.0f) return false;
    screen = glm::vec2(s);
    return true;
  }
  bool overInterface(glm::vec2 screen) const override {
    engine::EventSystem* events = world_.system<engine::EventSystem>();
    return events && events->isPointerOverUI(screen);
  }

 private:
  glm::vec2 size() const {
    const engine::Screen* s = world_.service<engine::Screen>();
    return s ? glm::vec2(static_cast<float>(s->width), static_cast<float>(s->height)) : glm::vec2(1248, 2688);
  }
  engine::World& world_;
};

}  // namespace

std::string findAssetsDir(const std::string& dir) {
  namespace fs = std::filesystem;
  if (!dir.empty()) return dir;
  if (const char* env = std::getenv("SNIPDROP_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
      if (fs::is_directory(p / "assets" / "Scenes", ec)) return (p / "assets").string();
    }
  }
  return "assets";
}

Runtime::Runtime(const RuntimeConfig& config) : resources_(registry_) {
  // Before the first Bullet object of the process: play then reuses Bullet's freed blocks.
  engine::bullet_allocator::install();
  registerEngineComponents(registry_);
  registerGameComponents(registry_);
  resources_.setRoot(findAssetsDir(config.assetsDir));
  // Decoding reads only the file, so clips may be decoded on a helper thread (below).
  resources_.registerLoader<engine::AudioClip>(
      {".wav", ".ogg"}, [](const std::filesystem::path& p) { return engine::AudioClip::load(p.string()); },
      64u << 20, /*anyThread=*/true);

  window_ = config.window;
  world_ = std::make_unique<engine::World>();
  engine::World& w = *world_;
  if (config.prefs) w.provide<engine::PrefsStore>(config.prefs);
  w.provide<engine::Screen>(&screen_);
  w.provide<engine::Keyboard>(&keyboard_);
  w.provide<engine::ResourceFolder>(&resources_);
  pointerView_ = std::make_unique<CameraPointerView>(w);
  w.provide<engine::PointerView>(pointerView_.get());

  input_ = &w.addSystem<engine::InputSystem>();
  w.addSystem<engine::EventSystem>(w);
  w.addSystem<engine::TweenSystem>();
  engine::RopeSystem::of(w);
  // The ad SDK reads its behaviour from the data folder's AdSdk.json, else the packaged one.
  std::vector<std::filesystem::path> adSettings;
  if (!config.dataDir.empty()) adSettings.emplace_back(std::filesystem::path(config.dataDir) / engine::AdSdkSettings::FILE_NAME);
  adSettings.emplace_back(resources_.root() / "Config" / engine::AdSdkSettings::FILE_NAME);
  w.addSystem<engine::AdSdk>(w, engine::AdSdkSettings::loadFirst(adSettings));

  engine::GraphicsConfig gc;
  gc.mode = config.window ? engine::GraphicsConfig::Mode::Window
            : config.offscreenRendering ? engine::GraphicsConfig::Mode::Offscreen
                                        : engine::GraphicsConfig::Mode::Headless;
  if (config.windowSize) gc.windowSize = {config.windowSize->first, config.windowSize->second};
  gc.shaderCacheFolder = config.shaderCacheFolder;
  // The programs' building and the backdrop's first draw (the GL driver's slowest, on a software
  // driver) then overlap the scene's building below and in loadScene().
  gc.startRendererAside = true;
  // SDL's offscreen driver renders in software, where multisampling costs more than it gives.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") gc.msaaSamples = 0;
  if (const char* msaa = std::getenv("SNIPDROP_MSAA")) gc.msaaSamples = std::atoi(msaa);

  const bool rendering = config.window || config.offscreenRendering;
  // The game's sounds are all loaded when its first scene wakes: they decode on a helper thread
  // from here on, while the window opens (the decoder keeps to its own copies of the files' places).
  if (rendering) resources_.preloadAll<engine::AudioClip>("Sounds");
  // Opening the window and its GL context is mostly the driver loading and starting on this
  // thread. Meanwhile a helper makes the physics world (with its warm-up step) and compiles the
  // first scene's template: neither touches GL, the world, or anything the opening touches, and
  // the helper is joined right after it, before the resource folder is used here again.
  // Headless runs (the checker, tests) open no window and do both here.
  auto prepare = [this, rendering, scene = rendering ? config.firstScene : std::string()] {
    if (!scene.empty()) resources_.load<engine::Prefab>(scene);
    auto physics = std::make_unique<engine::PhysicsSystem>();
    // The text library, loaded after the window opens otherwise (headless runs draw no text).
    if (rendering) engine::TextCache::loadLibrary();
    return physics;
  };
  std::future<std::unique_ptr<engine::PhysicsSystem>> physics =
      std::async(rendering ? std::launch::async : std::launch::deferred, prepare);

  engine::GraphicsSystem& g = engine::GraphicsSystem::install(w, gc, &screen_);
  w.adoptSystem(physics.get());
  graphics_ = &g;
  // Headless, nothing is drawn: the interface builds no draw list either.
  w.addSystem<engine::UiRenderSystem>(g.rendering() ? &g.drawList() : nullptr);
  engine::registerSpriteLoader(resources_, [&g] { return g.renderer(); });
  engine::AudioDeviceSettings audio;
  audio.mode = config.window ? engine::AudioMode::Device : engine::AudioMode::None;
  // A window's first frame does not wait for the sound device.
  w.addSystem<engine::AudioSystem>(audio, config.window);
}

Runtime::~Runtime() {
  if (world_ && !world_->isQuitting()) world_->shutdown();
  world_.reset();
}

bool Runtime::loadScene(const std::string& path) { return engine::loadScene(*world_, resources_, path); }

void Runtime::frame(double dt) { world_->runFrame(dt); }

void Runtime::shutdown() {
  if (world_ && !world_->isQuitting()) world_->shutdown();
}

void Runtime::waitForEvents(int ms) {
  if (window_) SDL_WaitEventTimeout(nullptr, ms);
}

engine::FramePacing Runtime::framePacing(double capFps) const {
  engine::FramePacing p;
  p.capFps = capFps;
  const engine::Window* w = graphics_ ? graphics_->window() : nullptr;
  if (w) {
    p.refreshHz = w->refreshRate();
    p.vsync = w->swapInterval() != 0;
  }
  return p;
}

bool Runtime::pumpEvents() {
  if (!window_) return true;
  bool keepRunning = true;
  SDL_Event e;
  engine::Window* window = graphics_ ? graphics_->window() : nullptr;
  // Pointer positions arrive in window coordinates; the game reads them in pixels of its canvas,
  // the portrait part of the drawable area (high-density displays have more pixels than
  // coordinates). Worked out again after a resize within the same batch of events.
  engine::PointerMap pointers;
  auto measure = [&] {
    if (!window) return;
    pointers = engine::pointerMap(window->size(), window->drawableSize(), graphics_->canvas());
    screen_.width = pointers.canvas.size.x;
    screen_.height = pointers.canvas.size.y;
  };
  measure();
  auto toCanvas = [&](float x, float y) { return pointers.fromWindow(glm::vec2(x, y)); };
  while (SDL_PollEvent(&e)) {
    const engine::AppLifecycleEvent change = lifecycle_.onEvent(e);
    if (change == engine::AppLifecycleEvent::Pause) world_->setApplicationPaused(true);
    if (change == engine::AppLifecycleEvent::Resume) world_->setApplicationPaused(false);
    if (change == engine::AppLifecycleEvent::Quit) keepRunning = false;
    switch (e.type) {
      case SDL_QUIT: keepRunning = false; break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input_->push({engine::PointerEventType::Down, 0, toCanvas(float(e.button.x), float(e.button.y))});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input_->push({engine::PointerEventType::Up, 0, toCanvas(float(e.button.x), float(e.button.y))});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          input_->push({engine::PointerEventType::Move, 0, toCanvas(float(e.motion.x), float(e.motion.y))});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Touches take fingers 0.. in the order they are reported; the first touch acts like the mouse.
        const int id = static_cast<int>(e.tfinger.fingerId % engine::InputSystem::kMaxFingers);
        const glm::vec2 p = pointers.fromTouch(glm::vec2(e.tfinger.x, e.tfinger.y));
        const engine::PointerEventType t = e.type == SDL_FINGERDOWN ? engine::PointerEventType::Down
                                           : e.type == SDL_FINGERUP ? engine::PointerEventType::Up
                                                                    : engine::PointerEventType::Move;
        input_->push({t, id, p});
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) measure();
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0 && window) {
          window->setFullscreen(!window->fullscreen());
          measure();
        }
        break;
      default: break;
    }
  }
  return keepRunning;
}

}  // namespace app
