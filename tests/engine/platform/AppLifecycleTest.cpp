/*
 * Feeds SDL events and process signals to an AppLifecycleMonitor and compares the pause, resume
 * and quit changes it reports. The event table pushes synthetic events through onEvent, one result
 * per event; the signal test raises real signals, which QuitSignals records and pollSignals later
 * turns into a quit. QuitSignals is shared by the whole process, so that test clears and
 * uninstalls it before leaving.
 */
#include "engine/platform/AppLifecycleMonitor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "engine/platform/QuitSignals.h"

namespace engine {
namespace {

SDL_Event windowEvent(Uint8 id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

SDL_Event plainEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

using E = AppLifecycleEvent;

TEST(AppLifecycleTest, WindowEventsBecomeOnePausePerChange) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<E> expected;
  };
  const Case cases[] = {
      {"minimise and restore",
       {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
       {E::Pause, E::Resume}},
      {"focus lost and back",
       {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
       {E::Pause, E::Resume}},
      {"minimise then lose focus is one pause; resume needs both back",
       {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
        windowEvent(SDL_WINDOWEVENT_RESTORED), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
       {E::Pause, E::None, E::None, E::Resume}},
      {"repeated focus gained while running", {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, {E::None}},
      {"mobile background and foreground",
       {plainEvent(SDL_APP_WILLENTERBACKGROUND), plainEvent(SDL_APP_DIDENTERFOREGROUND)},
       {E::Pause, E::Resume}},
      {"quit once, nothing after",
       {plainEvent(SDL_QUIT), windowEvent(SDL_WINDOWEVENT_CLOSE), windowEvent(SDL_WINDOWEVENT_MINIMIZED)},
       {E::Quit, E::None, E::None}},
      {"close while paused quits", {windowEvent(SDL_WINDOWEVENT_HIDDEN), windowEvent(SDL_WINDOWEVENT_CLOSE)},
       {E::Pause, E::Quit}},
      {"unrelated events", {windowEvent(SDL_WINDOWEVENT_MOVED), plainEvent(SDL_MOUSEMOTION)}, {E::None, E::None}},
  };
  for (const Case& c : cases) {
    // A new monitor per case, since pause and quit state lasts from event to event: once a case
    // has quit, its later events yield None.
    AppLifecycleMonitor monitor;
    std::vector<E> got;
    for (const SDL_Event& e : c.events) got.push_back(monitor.onEvent(e));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(AppLifecycleTest, QuitSignalsReachTheMonitor) {
  ASSERT_TRUE(QuitSignals::install());
  QuitSignals::clear();
  AppLifecycleMonitor monitor;
  EXPECT_EQ(monitor.pollSignals(), E::None);
  // raise returns after the handler has run, so the request can be read on the next line without
  // waiting.
  std::raise(SIGTERM);
  EXPECT_TRUE(QuitSignals::requested());
  EXPECT_EQ(QuitSignals::lastSignal(), SIGTERM);
  EXPECT_EQ(monitor.pollSignals(), E::Quit);
  // The recorded signal has not been cleared here, yet the monitor reports the quit once.
  EXPECT_EQ(monitor.pollSignals(), E::None);
  EXPECT_TRUE(monitor.quitting());

  QuitSignals::clear();
  std::raise(SIGINT);
  EXPECT_EQ(QuitSignals::lastSignal(), SIGINT);
  QuitSignals::clear();
  QuitSignals::uninstall();
}

}  // namespace
}  // namespace engine
