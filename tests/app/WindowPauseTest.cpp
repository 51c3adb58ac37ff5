/*
 * Sends window events to a running Runtime and checks when it reports itself paused, then what it
 * tells the frame pacer about the display. The events wait in SDL's queue until pumpEvents()
 * handles them, so each step pumps before it looks.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/Runtime.h"
#include "engine/core/FramePacer.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/render/Window.h"

namespace snipdrop::test {
namespace {

void sendWindowEvent(engine::Window& window, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // The event names its window by id, as one from the system does, so it can be matched to the
  // window under test.
  e.window.windowID = SDL_GetWindowID(window.sdlWindow());
  e.window.event = event;
  SDL_PushEvent(&e);
}

// A window that is minimised or loses the focus stops its frames until it is back, and tells the
// frame pacer what its display does.
TEST(WindowPause, MinimisingOrLosingTheFocusPausesTheFramesUntilTheWindowIsBack) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::MemoryPrefsStore prefs;
  app::RuntimeConfig config;
  config.assetsDir = std::string(std::getenv("SNIPDROP_SOURCE_DIR") ? std::getenv("SNIPDROP_SOURCE_DIR") : ".") + "/assets";
  config.prefs = &prefs;
  config.window = true;
  config.windowSize = std::make_pair(135, 291);
  app::Runtime runtime(config);
  engine::Window* window = runtime.graphics().window();
  if (!window) GTEST_SKIP() << "no window here (offscreen driver)";
  ASSERT_TRUE(runtime.pumpEvents());
  EXPECT_FALSE(runtime.paused());

  struct Step {
    Uint8 event;
    bool paused;
  };
  // The steps share one runtime, so each starts from the state the last one left. RESTORED is
  // still expected to be paused, because the focus lost one step earlier has not come back.
  const Step steps[] = {
      {SDL_WINDOWEVENT_MINIMIZED, true},   {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_RESTORED, true},
      {SDL_WINDOWEVENT_FOCUS_GAINED, false}, {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
  };
  for (const Step& s : steps) {
    sendWindowEvent(*window, s.event);
    ASSERT_TRUE(runtime.pumpEvents());
    EXPECT_EQ(runtime.paused(), s.paused) << "after window event " << int(s.event);
  }

  const engine::FramePacing pacing = runtime.framePacing(24.0);
  EXPECT_EQ(pacing.capFps, 24.0);
  // Zero is accepted, since SDL reports a refresh rate of 0 when the display does not give one.
  EXPECT_GE(pacing.refreshHz, 0.0);
  EXPECT_EQ(pacing.vsync, window->swapInterval() != 0);
}

}  // namespace
}  // namespace snipdrop::test
