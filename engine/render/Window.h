#pragma once

#include <glm/vec2.hpp>

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

/// How the game window is opened.
struct WindowConfig {
  std::string title = "Snip Drop";
  /// Size in screen coordinates; {0, 0} picks the largest portrait size that fits the display the
  /// window opens on (the one under the mouse pointer).
  glm::ivec2 size{0, 0};
  bool resizable = true;
  bool hidden = false;
  bool vsync = true;
  /// Multisample count asked for first; the window falls back to none if the driver refuses.
  int msaaSamples = 4;
};

/// An SDL2 window with an OpenGL 3.3 core context made current on the calling thread.
/// Works with any SDL video driver that offers GL, including "offscreen" (EGL) and X11 under
/// xvfb. Destroy every renderer that uses the context before the window.
class Window {
 public:
  /// Opens the window; nullptr (and one log line saying why) when SDL or GL cannot start.
  static std::unique_ptr<Window> create(const WindowConfig& config);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Shows the back buffer.
  void swap();
  /// Makes this window's context current on the calling thread (again, after another window or
  /// thread took it). False when the driver refuses: the reason goes to `error` when given, else
  /// to the log.
  bool makeCurrent(std::string* error = nullptr);
  /// Leaves the calling thread without a current context, so that another thread may make this
  /// window's context current. False when the driver refuses (the reason as for makeCurrent()).
  bool releaseCurrent(std::string* error = nullptr);
  /// Size in screen coordinates (what SDL mouse events use).
  glm::ivec2 size() const;
  /// Size of the GL framebuffer in pixels (larger than size() on high-density displays).
  glm::ivec2 drawableSize() const;
  void setTitle(const std::string& title);
  /// Fullscreen at the desktop's resolution, or back to the window it was; false (logged) when
  /// the driver refuses.
  bool setFullscreen(bool fullscreen);
  bool fullscreen() const;
  /// The swap interval the driver reported at start: 0 none, 1 vsync, -1 adaptive vsync. A
  /// driver may report vsync and still not block in the swap (see FramePacer). Known on any
  /// thread, whether or not the context is current on it.
  int swapInterval() const { return swapInterval_; }
  /// Refresh rate of the display the window is on, in Hz; 0 when the driver does not say.
  int refreshRate() const;
  /// Multisample count the context got (0: none).
  int msaaSamples() const { return msaaSamples_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int msaaSamples_ = 0;
  int swapInterval_ = 0;
  glm::ivec2 windowedSize_{0, 0};  ///< the size before fullscreen, to go back to
};

}  // namespace engine
