/*
 * Plays the game from scene load onward and checks what a player would see: where the character
 * comes to rest, a finger session that goes from Play to a cut rope, and the colours of the
 * rendered home screen. The fixture tests advance the world with frames() and seconds() and push
 * pointer events into the runtime's input, so frames have to run after an event before its effect
 * is read. The screenshot tests build their own Runtime from offscreenGame() and skip themselves
 * where nothing can be rendered.
 */
#include "GameFixture.h"

#include <glm/geometric.hpp>

#include "engine/physics/Rigidbody.h"
#include "app/Autoplay.h"
#include "engine/rope/Rope.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeSolver.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"

namespace snipdrop::test {
namespace {

// Gives null both when the player has no ragdoll component and when the ragdoll has no spine body,
// so callers must check before using it.
engine::Rigidbody* spine(Player& p) {
  auto* ragdoll = p.gameObject().getComponent<EntityRagdoll>();
  return ragdoll ? ragdoll->spineRigidbody.get() : nullptr;
}

TEST_F(GameFixture, TheCharacterHangsUnderThePinOnTheHomeScreen) {
  start();
  ASSERT_NE(game(), nullptr);
  EXPECT_EQ(game()->state(), Game::States::Home);
  ASSERT_NE(game()->map(), nullptr);
  ASSERT_NE(player(), nullptr);
  ASSERT_TRUE(player()->currentRope);
  // The pin and spine are compared only after three simulated seconds, which gives the swing of
  // the character on its rope time to die down.
  seconds(3.0);
  const glm::vec3 pin = game()->map()->pin->transform().position();
  engine::Rigidbody* s = spine(*player());
  ASSERT_NE(s, nullptr);
  const glm::vec3 sp = s->transform().position();
  EXPECT_NEAR(sp.x, pin.x, 0.6) << "spine at " << sp.x << "," << sp.y;
  // The spine should hang 3 units under the pin, within 0.6: with the pin at y = 5, anything from
  // 1.4 to 2.6 passes.
  EXPECT_NEAR(sp.y, pin.y - 3.0f, 0.6) << "spine at " << sp.x << "," << sp.y;
}

}  // namespace
}  // namespace snipdrop::test

#include "engine/input/FingerSelectable.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Path.h"
#include "engine/input/PointerView.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"

namespace snipdrop::test {
namespace {

// Plays with fingers on the screen, as a person would: the play button, then the pin.
TEST_F(GameFixture, FingersPressPlayAndDragThePinAlongItsTrack) {
  start();
  frames(5);
  auto& input = runtime->input();
  // Presses and lifts finger 0 at one screen point. The two frames in between let the game see the
  // finger held down, and the two after the release let it react before the caller checks
  // anything.
  auto tap = [&](glm::vec2 p) {
    input.push({engine::PointerEventType::Down, 0, p});
    frames(2);
    input.push({engine::PointerEventType::Up, 0, p});
    frames(2);
  };
  engine::RectTransform* play = game()->menuHome->bPlay->gameObject().getComponent<engine::RectTransform>();
  ASSERT_NE(play, nullptr);
  const auto r = play->screenRect();
  engine::PointerView* pointer = runtime->world().service<engine::PointerView>();
  glm::vec2 pinOnScreen;
  ASSERT_TRUE(pointer->worldToScreen(game()->map()->pin->transform().position(), pinOnScreen));
  tap(pinOnScreen);
  EXPECT_EQ(game()->map()->pin->pinSelectable->selectedFinger(), -1) << "on the home screen the pin selects nothing";
  tap(r.center());
  ASSERT_EQ(game()->state(), Game::States::Playing);
  frames(3);

  engine::PointerView* view = runtime->world().service<engine::PointerView>();
  ASSERT_NE(view, nullptr);
  MovablePin* pin = game()->map()->pin.get();
  glm::vec2 at;
  // The pin is projected again here, because the point found on the home screen need not hold once
  // play has begun.
  ASSERT_TRUE(view->worldToScreen(pin->transform().position(), at));
  const float startX = pin->transform().position().x;
  input.push({engine::PointerEventType::Down, 0, at});
  frames(2);
  EXPECT_EQ(pin->pinSelectable->selectedFinger(), 0) << "the finger on the pin selects it";
  // Thirty moves of 22 pixels, one for each frame, take the finger 660 pixels to the right. It
  // also stays 40 pixels off the pin's height throughout, so the height check below shows that the
  // pin follows its track and not the finger.
  for (int i = 1; i <= 30; ++i) {
    input.push({engine::PointerEventType::Move, 0, at + glm::vec2(22.0f * static_cast<float>(i), 40.0f)});
    frames(1);
  }
  const glm::vec3 moved = pin->transform().position();
  EXPECT_GT(moved.x, startX + 1.0f) << "dragging right moves the pin right";
  // One track point stands for the height of the whole track, which works as long as the track is
  // horizontal.
  EXPECT_NEAR(moved.y, game()->map()->trackPath->worldPoint(0).y, 1e-3f) << "and keeps it on the track";
  frames(20);  // the finger rests a moment over the cutting area, and the pin catches up with it
  // The finger lifts exactly where the last move left it (22 * 30 = 660), so the release itself
  // brings no new motion.
  input.push({engine::PointerEventType::Up, 0, at + glm::vec2(660.0f, 40.0f)});
  frames(2);
  const float released = pin->transform().position().x;
  // This move jumps back to where the drag began. A pin that was still selected would follow it,
  // so the exact comparison below catches even a small step.
  input.push({engine::PointerEventType::Move, 0, at});
  frames(3);
  EXPECT_EQ(pin->transform().position().x, released) << "after release the finger no longer drags";

  // The pin is in the cutting area now: the cut button shows, and tapping it cuts the rope.
  frames(5);
  PressableButton* cut = game()->menuGame->cutButton.get();
  ASSERT_TRUE(cut->gameObject().activeInHierarchy());
  // The rope must still be there before the tap; otherwise the check after it would pass with
  // nothing having been cut.
  ASSERT_TRUE(player()->currentRope);
  tap(cut->gameObject().getComponent<engine::RectTransform>()->screenRect().center());
  EXPECT_FALSE(player()->currentRope) << "the tap on the cut button cut the rope";
  EXPECT_FALSE(cut->gameObject().activeInHierarchy()) << "and hid the button";
}

}  // namespace
}  // namespace snipdrop::test

#include <filesystem>

#include <unistd.h>

#include "engine/graphics/GraphicsSystem.h"
#include "engine/render/Image.h"

namespace snipdrop::test {
namespace {

// A phone-sized offscreen game on `prefs` whose first scene is compiled while the window opens.
app::RuntimeConfig offscreenGame(engine::MemoryPrefsStore& prefs, std::string firstScene) {
  // SDL reads this variable when its video part starts, so it has to be set before the Runtime is
  // built. A driver already chosen in the environment is kept.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  app::RuntimeConfig config;
  // Without the variable the assets are looked for under the current directory, so the test must
  // then be run from the source root.
  config.assetsDir = std::string(std::getenv("SNIPDROP_SOURCE_DIR") ? std::getenv("SNIPDROP_SOURCE_DIR") : ".") + "/assets";
  // The config holds only a pointer, so the store must outlive the runtime. The tests declare the
  // store first, which destroys it last.
  config.prefs = &prefs;
  config.offscreenRendering = true;
  config.windowSize = std::make_pair(270, 582);
  config.firstScene = std::move(firstScene);
  return config;
}

// The home screen as a player sees it, rendered offscreen: sky, title area, the Play button.
TEST(GameScreenshot, TheHomeScreenShowsTheSkyAndThePlayButton) {
  engine::MemoryPrefsStore prefs;
  const app::RuntimeConfig config = offscreenGame(prefs, "Scenes/Main");  // as the game starts
  app::Runtime runtime(config);
  if (!runtime.graphics().rendering()) GTEST_SKIP() << "no OpenGL 3.3 context here (offscreen driver)";
  ASSERT_NE(engine::PhysicsSystem::of(runtime.world()), nullptr);
  ASSERT_TRUE(runtime.loadScene("Scenes/Main"));
  for (int i = 0; i < 20; ++i) runtime.frame(1.0 / 60.0);
  // The process id in the name keeps test runs going on at the same time from writing to the same
  // picture.
  const std::string path = ::testing::TempDir() + "/snipdrop-home-" + std::to_string(getpid()) + ".png";
  // A picture left by an earlier process with the same id would otherwise load below and hide a
  // screenshot that was never written.
  std::filesystem::remove(path);
  ASSERT_TRUE(runtime.graphics().requestScreenshot(path));
  // The request is only noted before this point; the frame drawn here is the one that ends up in
  // the file.
  runtime.frame(1.0 / 60.0);
  engine::PixelImage shot;
  ASSERT_TRUE(engine::loadImage(path, shot));
  ASSERT_GT(shot.width, 0);
  // Takes fractions of the picture's width and height, which must stay below 1 to land inside it.
  // In a picture of 270 by 582, (0.08, 0.30) is pixel (21, 174).
  auto at = [&](float fx, float fy) { return shot.at(static_cast<int>(fx * shot.width), static_cast<int>(fy * shot.height)); };
  const auto sky = at(0.08f, 0.30f);
  EXPECT_GT(sky.b, sky.r + 40) << "a blue sky behind the level";
  const glm::vec2 centre =
      PGBehaviour::game()->menuHome->bPlay->gameObject().getComponent<engine::RectTransform>()->screenRect().center();
  // The button's screen rectangle is used as picture pixels without scaling, so the screenshot
  // must have the screen's size and origin.
  const auto play = shot.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
  EXPECT_GT(play.r, 200);
  // White would also pass the red check, so green needs an upper bound too.
  EXPECT_LT(play.g, 150) << "the coral Play button near the bottom";
}

// A first scene that cannot be compiled while the window opens leaves the runtime as it was: the
// scene asked for next loads and plays.
TEST(GameScreenshot, AMissingFirstSceneLeavesTheRuntimeWhole) {
  engine::MemoryPrefsStore prefs;
  const app::RuntimeConfig config = offscreenGame(prefs, "Scenes/NoSuchScene");
  app::Runtime runtime(config);
  if (!runtime.graphics().rendering()) GTEST_SKIP() << "no OpenGL 3.3 context here (offscreen driver)";
  ASSERT_NE(engine::PhysicsSystem::of(runtime.world()), nullptr);
  EXPECT_FALSE(runtime.loadScene("Scenes/NoSuchScene"));
  ASSERT_TRUE(runtime.loadScene("Scenes/Main"));
  for (int i = 0; i < 5; ++i) runtime.frame(1.0 / 60.0);
  EXPECT_NE(PGBehaviour::game(), nullptr);
}

}  // namespace
}  // namespace snipdrop::test
