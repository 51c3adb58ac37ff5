/*
 * Opens an SDL window with an OpenGL 3.3 core context, then answers for its size, fullscreen
 * state, refresh rate and presentation. Creation picks a display, derives a size, and tries the
 * window and context together, first with multisampling and then without. The members it fills
 * decide what the destructor has to undo, so a half-finished window can simply be dropped. SDL
 * keeps its error text in shared state, so failures read it right after the call that failed.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/FirstFrameMark.h"
#include "engine/render/WindowSize.h"

namespace engine {
namespace {

// The display the player is looking at: the one under the mouse pointer, else the first.
int displayUnderPointer() {
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    // The right and bottom edges are exclusive, so a point on the border of two displays matches
    // one of them: with a 1920 wide display at x 0 and another at x 1920, x = 1920 belongs to the
    // second.
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && x >= bounds.x && y >= bounds.y && x < bounds.x + bounds.w &&
        y < bounds.y + bounds.h) {
      return i;
    }
  }
  return 0;
}

glm::ivec2 defaultSize(int display) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    // With no usable area to go by, a 1080x1920 display is assumed, which gives a window of
    // 802x1728.
    return fitPortrait({1080, 1920});
  }
  return fitPortrait({usable.w, usable.h});
}

// SDL reads these attributes when it creates the window and the context, so this must run before
// both. The reset clears what an earlier attempt or another window asked for.
void requestContext(int samples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::error(std::string("[render] SDL video did not start: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  const int display = displayUnderPointer();
  const glm::ivec2 size = config.size.x > 0 && config.size.y > 0 ? config.size : defaultSize(display);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  // Multisampling is a nicety: a driver that refuses it still gets a window without it.
  for (int samples : {config.msaaSamples, 0}) {
    if (samples < 0) continue;
    requestContext(samples);
    window->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                       SDL_WINDOWPOS_CENTERED_DISPLAY(display), size.x, size.y, flags);
    if (window->window_ != nullptr) {
      window->context_ = SDL_GL_CreateContext(window->window_);
      if (window->context_ != nullptr) {
        window->msaaSamples_ = samples;
        break;
      }
      // The pixel format, sample count included, is chosen with the window, so the next attempt
      // needs a new window and not just a new context.
      SDL_DestroyWindow(window->window_);
      window->window_ = nullptr;
    }
    // A configured count of 0 has had its plain attempt by now; without this the same request
    // would run twice.
    if (samples == 0) break;
  }
  if (window->context_ == nullptr) {
    Log::error(std::string("[render] no OpenGL 3.3 core window (driver ") +
               (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") +
               "): " + SDL_GetError());
    return nullptr;  // the destructor balances SDL_InitSubSystem
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  // Adaptive vsync first (-1), plain vsync otherwise; failure just means unthrottled frames.
  if (config.vsync) {
    // SDL returns nonzero for -1 where adaptive vsync is not supported, and only then is plain
    // vsync asked for.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  // Asked while the context is current: SDL answers 0 on a thread without one.
  window->swapInterval_ = SDL_GL_GetSwapInterval();
  return window;
}

// The context goes before the window it was made for, and the video subsystem last. The null
// checks matter because create() also drops windows that never got a context.
Window::~Window() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
  markFirstFrame();
}

namespace {

// Turns SDL's result code (0 is success) into a bool and sends the reason to exactly one place:
// the caller's string when there is one, the log otherwise.
bool madeCurrent(int result, const char* what, std::string* error) {
  if (result == 0) return true;
  const std::string reason = std::string("cannot ") + what + ": " + SDL_GetError();
  if (error != nullptr) {
    *error = reason;
  } else {
    Log::error("[render] " + reason);
  }
  return false;
}

}  // namespace

bool Window::makeCurrent(std::string* error) {
  return madeCurrent(SDL_GL_MakeCurrent(window_, context_), "make the GL context current", error);
}

bool Window::releaseCurrent(std::string* error) {
  return madeCurrent(SDL_GL_MakeCurrent(window_, nullptr), "release the GL context", error);
}

glm::ivec2 Window::size() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

// Asks for the window's own mode first, then for the current mode of the display it is on. SDL
// uses 0 for an unspecified rate, so a successful call with rate 0 also moves on to the next
// source.
int Window::refreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 0;
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

bool Window::setFullscreen(bool fullscreen) {
  const bool was = this->fullscreen();
  // Saved only on the way in from windowed: a repeated call with true would otherwise replace the
  // windowed size with the fullscreen one.
  if (fullscreen && !was) windowedSize_ = size();
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::error(std::string("[render] cannot ") + (fullscreen ? "enter" : "leave") + " fullscreen: " + SDL_GetError());
    return false;
  }
  // Not every driver gives the window its size back on leaving.
  if (!fullscreen && was && windowedSize_.x > 0 && windowedSize_.y > 0 && size() != windowedSize_) {
    SDL_SetWindowSize(window_, windowedSize_.x, windowedSize_.y);
  }
  return true;
}

// The desktop fullscreen flag contains the bit of SDL_WINDOW_FULLSCREEN, so this is true for
// either kind of fullscreen.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

}  // namespace engine
