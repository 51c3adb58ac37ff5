// The game in a real window (SDL's offscreen driver in CI, X11 under xvfb-run): whatever the
// window's size, the game draws on a portrait canvas of the reference aspect, and pointer
// positions reach it in that canvas's pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "app/Runtime.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Window.h"

namespace snipdrop::test {
namespace {

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::RuntimeConfig config;
    const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
    config.assetsDir = std::string(src ? src : ".") + "/assets";
    config.prefs = &prefs;
    config.window = true;
    config.windowSize = std::make_pair(1000, 1000);
    runtime = std::make_unique<app::Runtime>(config);
    if (!runtime->graphics().window()) GTEST_SKIP() << "no window here";
    ASSERT_TRUE(runtime->loadScene("Scenes/Main"));
    runtime->pumpEvents();
    runtime->frame(1.0 / 60.0);
  }

  void press(int x, int y, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.windowID = SDL_GetWindowID(runtime->graphics().window()->sdlWindow());
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }

  void key(SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(runtime->graphics().window()->sdlWindow());
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
  }

  // A click at the middle of the canvas, given in window coordinates, reaches the game at the
  // middle of its canvas; then the button goes up again.
  void expectClickAtTheCanvasMiddle(const char* when) {
    const engine::Window& w = *runtime->graphics().window();
    const engine::CanvasRect canvas = engine::letterbox(w.drawableSize());
    const glm::vec2 perPixel = glm::vec2(w.size()) / glm::vec2(w.drawableSize());
    const glm::vec2 middle = (glm::vec2(canvas.offset) + glm::vec2(canvas.size) * 0.5f) * perPixel;
    press(static_cast<int>(middle.x), static_cast<int>(middle.y));
    runtime->pumpEvents();
    runtime->frame(1.0 / 60.0);
    const glm::vec2 at = runtime->input().primary().position;
    // Window coordinates are whole numbers: within a coordinate's pixels of the exact middle.
    EXPECT_NEAR(at.x, canvas.size.x * 0.5f, 1.0f / perPixel.x + 0.5f) << when;
    EXPECT_NEAR(at.y, canvas.size.y * 0.5f, 1.0f / perPixel.y + 0.5f) << when;
    press(static_cast<int>(middle.x), static_cast<int>(middle.y), false);
    runtime->pumpEvents();
    runtime->frame(1.0 / 60.0);
  }

  // The canvas as the window's drawable size asks for it, and as the game sees it.
  void expectPortraitCanvas(const char* when) {
    const glm::ivec2 drawable = runtime->graphics().window()->drawableSize();
    const engine::CanvasRect expected = engine::letterbox(drawable);
    EXPECT_EQ(runtime->graphics().canvas(), expected) << when;
    EXPECT_EQ(runtime->screen().width, expected.size.x) << when;
    EXPECT_EQ(runtime->screen().height, expected.size.y) << when;
    EXPECT_NEAR(static_cast<double>(runtime->screen().width) / runtime->screen().height, 1248.0 / 2688.0, 0.01) << when;
  }

  engine::MemoryPrefsStore prefs;
  std::unique_ptr<app::Runtime> runtime;
};

TEST_F(GameWindow, ASquareWindowShowsThePortraitCanvasAndMapsTheMouseOntoIt) {
  expectPortraitCanvas("at start");
  const engine::CanvasRect canvas = runtime->graphics().canvas();
  const glm::vec2 scale = glm::vec2(runtime->graphics().window()->drawableSize()) /
                          glm::vec2(runtime->graphics().window()->size());
  press(500, 300);
  runtime->pumpEvents();
  runtime->frame(1.0 / 60.0);
  const glm::vec2 at = runtime->input().primary().position;
  EXPECT_NEAR(at.x, 500.0f * scale.x - static_cast<float>(canvas.offset.x), 0.5f);
  EXPECT_NEAR(at.y, 300.0f * scale.y - static_cast<float>(canvas.offset.y), 0.5f);
}

// With SNIPDROP_SHOT_DIR set, each size is also written as a screenshot of the whole window.
TEST_F(GameWindow, ResizingKeepsThePortraitCanvas) {
  SDL_Window* w = runtime->graphics().window()->sdlWindow();
  const char* shots = std::getenv("SNIPDROP_SHOT_DIR");
  for (glm::ivec2 size : {glm::ivec2(900, 500), glm::ivec2(300, 900), glm::ivec2(540, 1163)}) {
    SDL_SetWindowSize(w, size.x, size.y);
    runtime->pumpEvents();
    const std::string name = std::to_string(size.x) + "x" + std::to_string(size.y);
    for (int i = 0; i < 30; ++i) runtime->frame(1.0 / 60.0);
    if (shots) runtime->graphics().requestScreenshot(std::string(shots) + "/window-" + name + ".png");
    runtime->frame(1.0 / 60.0);
    expectPortraitCanvas(name.c_str());
    expectClickAtTheCanvasMiddle(name.c_str());
    const glm::ivec2 drawable = runtime->graphics().window()->drawableSize();
    EXPECT_EQ(drawable, size * drawable / runtime->graphics().window()->size()) << name << ": the window took the size";
  }
}

TEST_F(GameWindow, F11GoesFullscreenAndBackKeepingThePortraitCanvas) {
  engine::Window& w = *runtime->graphics().window();
  const glm::ivec2 before = w.size();
  key(SDLK_F11);
  runtime->pumpEvents();
  for (int i = 0; i < 3; ++i) runtime->frame(1.0 / 60.0);
  if (!w.fullscreen()) GTEST_SKIP() << "this video driver offers no fullscreen";
  expectPortraitCanvas("fullscreen");
  expectClickAtTheCanvasMiddle("fullscreen");
  key(SDLK_F11);
  runtime->pumpEvents();
  for (int i = 0; i < 3; ++i) runtime->frame(1.0 / 60.0);
  runtime->pumpEvents();
  EXPECT_FALSE(w.fullscreen());
  EXPECT_EQ(w.size(), before) << "back to the window it was";
  expectPortraitCanvas("windowed again");
  expectClickAtTheCanvasMiddle("windowed again");
}

}  // namespace
}  // namespace snipdrop::test
