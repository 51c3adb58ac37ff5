#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/FramePacer.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/AppLifecycleMonitor.h"
#include "engine/platform/HeadlessKeyboard.h"

namespace engine {
class GraphicsSystem;
class InputSystem;
class PointerView;
class PrefsStore;
}

namespace app {

/// How a runtime is put together: with a window or headless, which assets and store.
struct RuntimeConfig {
  std::string assetsDir;                 ///< the packaged resources folder
  engine::PrefsStore* prefs = nullptr;   ///< the persistent store (not owned)
  bool window = false;                   ///< open a window (else headless: nothing drawn, no sound)
  std::optional<std::pair<int, int>> windowSize;
  bool offscreenRendering = false;       ///< headless, but render frames (for screenshots)
  std::string dataDir;                   ///< the data folder; an AdSdk.json there replaces the packaged one
  std::string shaderCacheFolder;         ///< linked programs kept between runs (empty: none)
  /// The scene loadScene will be asked for first (empty: not known). When frames are rendered, its
  /// template is compiled while the window opens.
  std::string firstScene;
};

/// The whole game on one world: the component registry, the resource folder, every engine
/// system in its frame order, and the platform services the game reaches through the world.
/// The executable, the level checker and the scenario tests all build the game through it.
class Runtime {
 public:
  explicit Runtime(const RuntimeConfig& config);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  engine::World& world() { return *world_; }
  engine::ResourceFolder& resources() { return resources_; }
  engine::ComponentRegistry& registry() { return registry_; }
  engine::InputSystem& input() { return *input_; }
  engine::HeadlessKeyboard& keyboard() { return keyboard_; }
  engine::Screen& screen() { return screen_; }
  engine::GraphicsSystem& graphics() { return *graphics_; }

  /// Replaces the scene; false (with a log line) when the file is missing or broken.
  bool loadScene(const std::string& path);
  /// Runs one frame of `dt` seconds.
  void frame(double dt);
  /// Pumps the window's events into input and lifecycle; false once the window asks to quit.
  bool pumpEvents();
  /// A window that is minimised or has lost the focus: the loop runs no frames until it is back.
  bool paused() const { return window_ && lifecycle_.paused(); }
  /// Waits up to `ms` for the next window event (it stays queued for pumpEvents).
  void waitForEvents(int ms);
  /// What a frame pacer needs to know of this runtime's window, with a frame rate cap (<= 0: none).
  engine::FramePacing framePacing(double capFps) const;
  /// Quit notifications to every object, then the world is torn down.
  void shutdown();

 private:
  engine::ComponentRegistry registry_;
  engine::ResourceFolder resources_;
  engine::Screen screen_;
  engine::HeadlessKeyboard keyboard_;
  std::unique_ptr<engine::PointerView> pointerView_;
  std::unique_ptr<engine::World> world_;
  engine::InputSystem* input_ = nullptr;
  engine::GraphicsSystem* graphics_ = nullptr;
  engine::AppLifecycleMonitor lifecycle_;
  bool window_ = false;
};

/// The packaged resources folder: `dir` when given, else assets/ next to the executable or in
/// the source tree.
std::string findAssetsDir(const std::string& dir);

}  // namespace app
