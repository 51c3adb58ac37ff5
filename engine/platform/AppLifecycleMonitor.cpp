/*
 * Reduces SDL events, direct setters and polled signals to two flags and a quit latch, and returns
 * an event only when the combined state changes. Minimise and focus changes meet in update(),
 * which compares paused() before and after; quit sources meet in requestQuit(). The return value
 * is the only notice of a change, so a caller must act on it.
 */
#include "engine/platform/AppLifecycleMonitor.h"

#include <SDL.h>

#include "engine/platform/QuitSignals.h"

namespace engine {

AppLifecycleEvent AppLifecycleMonitor::update(bool minimised, bool focused) {
  // Once quit is latched the flags freeze, so no Pause or Resume can follow Quit.
  if (quit_) return AppLifecycleEvent::None;
  const bool wasPaused = paused();
  minimised_ = minimised;
  focused_ = focused;
  // From shown and focused: minimising gives Pause, losing focus None, restoring None because
  // focused_ is still false, and regaining focus Resume.
  if (paused() == wasPaused) return AppLifecycleEvent::None;
  return paused() ? AppLifecycleEvent::Pause : AppLifecycleEvent::Resume;
}

AppLifecycleEvent AppLifecycleMonitor::setMinimised(bool minimised) { return update(minimised, focused_); }
AppLifecycleEvent AppLifecycleMonitor::setFocused(bool focused) { return update(minimised_, focused); }

AppLifecycleEvent AppLifecycleMonitor::requestQuit() {
  if (quit_) return AppLifecycleEvent::None;
  quit_ = true;
  return AppLifecycleEvent::Quit;
}

AppLifecycleEvent AppLifecycleMonitor::pollSignals() {
  // The signal flag is not cleared here, so requested() can stay true; the quit_ latch makes later
  // polls return None.
  return QuitSignals::requested() ? requestQuit() : AppLifecycleEvent::None;
}

AppLifecycleEvent AppLifecycleMonitor::onEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return requestQuit();
    case SDL_APP_WILLENTERBACKGROUND:
      return setMinimised(true);
    case SDL_APP_DIDENTERFOREGROUND:
      return setMinimised(false);
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          return setMinimised(true);
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          return setMinimised(false);
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return setFocused(false);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          return setFocused(true);
        case SDL_WINDOWEVENT_CLOSE:
          return requestQuit();
        default:
          return AppLifecycleEvent::None;
      }
    default:
      return AppLifecycleEvent::None;
  }
}

}  // namespace engine
