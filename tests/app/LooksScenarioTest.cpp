// The game's presentation on the real scene: each level framed between the interface's bands,
// the finger tutorial pointing where it was written to, the cut's kick, the landing's dust and
// the fade between levels, and what all of that costs while nothing happens.
#include <cmath>

#include "GameFixture.h"
#include "app/Autoplay.h"
#include "app/Autoplay.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/levels/DataManager.h"
#include "game/levels/LevelFraming.h"
#include "game/mechanics/BodyEffects.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"
#include "game/ui/ScreenFade.h"
#include "game/ui/Tutorial.h"
#include "tests/support/AllocationCounter.h"

namespace snipdrop::test {
namespace {

// Adds the projection from world points to screen pixels that the tests below compare with. The
// helpers read the running game, so start() must come first.
class Looks : public GameFixture {
 protected:
  engine::SceneCamera& camera() const { return *PGBehaviour::cam()->pgCamera; }
  glm::vec2 screen() const { return {static_cast<float>(runtime->screen().width), static_cast<float>(runtime->screen().height)}; }
  glm::vec2 onScreen(glm::vec3 world) const { return glm::vec2(camera().worldToScreenPoint(world, screen())); }
  BodyEffects& effects() const { return *player()->gameObject().getComponent<BodyEffects>(); }

  // The level's content on screen must lie between the bands kept for the interface.
  void expectFramed(const char* what) {
    LevelFraming* framing = LevelFraming::of();
    ASSERT_NE(framing, nullptr);
    const LevelContent content = LevelFraming::ContentOf(*game()->map());
    ASSERT_FALSE(content.core.empty()) << what;
    const glm::vec2 size = screen();
    const float slack = 1.5f;  // pixels
    // Content reaching beyond a wall counts only up to that wall: with a core from x = -6 and a
    // left wall at -4, the check starts at -4.
    const float left = std::max(content.core.min.x, content.leftWall);
    const float right = std::min(content.core.max.x, content.rightWall);
    // Two opposite corners, bottom left and top right in the plane z = 0, stand for the whole box.
    for (glm::vec3 corner : {glm::vec3(left, content.core.min.y, 0), glm::vec3(right, content.core.max.y, 0)}) {
      const glm::vec2 p = onScreen(corner);
      EXPECT_GE(p.x, -slack) << what;
      EXPECT_LE(p.x, size.x + slack) << what;
      // Screen y grows downwards, so the top band is the range of small values. On a screen 2000
      // pixels high with a top inset of 0.1, y must be at least 200 less the slack, 198.5.
      EXPECT_GE(p.y, framing->topInset * size.y - slack) << what << ": the level reaches into the top band";
      EXPECT_LE(p.y, (1.0f - framing->bottomInset) * size.y + slack) << what << ": the level reaches into the bottom band";
    }
    // Tight: the level fills its band in one direction at least.
    const glm::vec2 lo = onScreen(glm::vec3(left, content.core.min.y, 0));
    const glm::vec2 hi = onScreen(glm::vec3(right, content.core.max.y, 0));
    const float bandHeight = (1.0f - framing->topInset - framing->bottomInset) * size.y;
    // Without this a level shrunk to a dot would pass the checks above. On a 1000 by 2000 screen
    // with insets of 0.1 and 0.2 the band is 1400 high, so the level must be wider than 900 pixels
    // or taller than 1120.
    EXPECT_TRUE(hi.x - lo.x > 0.9f * size.x || lo.y - hi.y > 0.8f * bandHeight) << what << ": framed too loosely";
  }
};

TEST_F(Looks, EveryLevelIsFramedBetweenTheBandsAlsoWhenPlayedInARow) {
  start(1);
  expectFramed("level 1 at start");
  // Win levels one after the other through the end screen's Next, as a player does.
  app::AutoplayDriver driver(*runtime, app::loadPlans(*runtime));
  int framedLevels = 1;
  // The earlier map is only compared by address, never read, since it may be gone once the next
  // one is up.
  const Map* framedMap = game()->map();
  // At most 3600 frames, one minute of game time; the loop ends sooner, once the driver lists
  // three attempts.
  for (int frame = 0; frame < 60 * 60 && static_cast<int>(driver.attempts().size()) < 3; ++frame) {
    driver.tick();
    runtime->frame(1.0 / 60.0);
    if (game()->map() != framedMap && game()->state() == Game::States::Home) {
      framedMap = game()->map();
      expectFramed(("level " + std::to_string(PGBehaviour::dataManager()->GetLevel()) + " after the one before").c_str());
      ++framedLevels;
    }
  }
  // Level 1 counts as the first, so at least two map swaps must have been checked. This keeps the
  // test from passing when the autoplay gets stuck.
  EXPECT_GE(framedLevels, 3);
}

TEST_F(Looks, TheDragTutorialStartsOnThePinWhateverTheFraming) {
  start(1);  // the first template teaches the drag
  game()->menuHome->bPlay->onClick().invoke();
  ASSERT_EQ(game()->state(), Game::States::Playing);
  frames(1);
  TutoFingerPin* finger = game()->menuGame->tutoFingerPin.get();
  ASSERT_TRUE(finger->gameObject().activeInHierarchy());
  // The finger's own origin is taken through its layout to screen pixels, the same space the pin
  // is projected into, so the two can be subtracted.
  const engine::RectLayout layout = finger->gameObject().getComponent<engine::RectTransform>()->layout();
  const glm::vec2 fingerAt = layout.toScreen.point(glm::vec2(0.0f));
  const glm::vec2 pinAt = onScreen(game()->map()->pin->transform().position());
  // The tolerance scales with the screen: 2% of the width, 20 pixels on a screen 1000 wide.
  EXPECT_LT(glm::length(fingerAt - pinAt), 0.02f * screen().x) << "finger at " << fingerAt.x << "," << fingerAt.y
                                                                << ", pin at " << pinAt.x << "," << pinAt.y;
}

TEST_F(Looks, TheButtonTutorialTapsTheCutButtonInItsBandAboveTheAdBanner) {
  start(2);
  game()->setState(Game::States::Playing);
  PressableButton* cut = game()->menuGame->cutButton.get();
  cut->ShowButton(true);
  TutoFingerPin* finger = game()->menuGame->tutoFingerPin.get();
  // Where a tutorial cutting area sends the finger (its fixed point in the finger's space).
  finger->StartTutorial({200.0f, -800.0f}, {200.0f, -800.0f}, 0.25f, true);
  const glm::vec2 tap =
      finger->gameObject().getComponent<engine::RectTransform>()->layout().toScreen.point(glm::vec2(0.0f));
  const engine::UiRect button = cut->gameObject().getComponent<engine::RectTransform>()->screenRect();
  EXPECT_TRUE(button.contains(tap)) << "tap at " << tap.x << "," << tap.y;
  // With y growing downwards, min.y is the button's upper edge, and the bottom band starts at 1 -
  // bottomInset of the height. One pixel is allowed for rounding.
  EXPECT_GE(button.min.y, (1.0f - LevelFraming::of()->bottomInset) * screen().y - 1.0f) << "the button keeps to the bottom band";
  // The ad banner takes the lowest 170 of the reference screen's 2688.
  EXPECT_LE(button.max().y, (1.0f - 170.0f / 2688.0f) * screen().y) << "the whole button stays above the ad banner";
}

TEST_F(Looks, TheCutKicksTheCameraAndLeavesItAsFramed) {
  start(2);
  // Read before the cut, as the values the camera must come back to.
  const float width = camera().fitWidth;
  const float height = camera().fitHeight;
  game()->menuHome->bPlay->onClick().invoke();
  frames(2);
  player()->CutRope(true);
  auto* tweens = runtime->world().system<engine::TweenSystem>();
  // Checked before another frame runs, so the kick has to start within CutRope itself.
  ASSERT_TRUE(tweens->isTweening(camera()));
  // Six frames are 0.1 s, early enough to catch the view while it is still narrowed.
  frames(6);
  EXPECT_LT(camera().fitHeight, height) << "the view narrows at the cut";
  EXPECT_GT(effects().snapVFX->liveCount(), 0u) << "fibres fly at the tear";
  seconds(0.5);
  EXPECT_FALSE(tweens->isTweening(camera()));
  // Compared exactly, not within a tolerance: a small remainder left by each kick would add up
  // over many cuts.
  EXPECT_EQ(camera().fitHeight, height);
  EXPECT_EQ(camera().fitWidth, width);
  // A second cut finds no rope: no second kick.
  player()->CutRope(true);
  EXPECT_FALSE(tweens->isTweening(camera()));
}

// Impacts are reported by hand with a fixed place and speed, so each condition is tested alone:
// first the rope, then the speed, then the interval between puffs.
TEST_F(Looks, DustRisesOnlyFromAHardLandingOfABodyCutLoose) {
  start(2);
  BodyEffects& fx = effects();
  const glm::vec3 floor(0.0f, -8.0f, 0.0f);
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  fx.OnBodyImpact(floor, up, 10.0f);
  EXPECT_FALSE(fx.dustVFX->isAlive()) << "the body still hangs from its rope";
  game()->menuHome->bPlay->onClick().invoke();
  player()->CutRope(false);
  // Half and double the body's own threshold are used, so the test still holds when dustSpeed is
  // tuned.
  fx.OnBodyImpact(floor, up, 0.5f * fx.dustSpeed);
  EXPECT_FALSE(fx.dustVFX->isAlive()) << "a soft touch raises nothing";
  fx.OnBodyImpact(floor, up, 2.0f * fx.dustSpeed);
  ASSERT_TRUE(fx.dustVFX->isAlive());
  const size_t first = fx.dustVFX->liveCount();
  EXPECT_GT(first, 0u);
  // No frame runs between the two impacts, so an unchanged particle count means the second one
  // added nothing.
  fx.OnBodyImpact(floor, up, 2.0f * fx.dustSpeed);  // the other foot, in the same step
  EXPECT_EQ(fx.dustVFX->liveCount(), first) << "one puff per landing";
  // Waits out the interval between puffs and gives the particles a further 0.7 s to die; the next
  // impact then has to start from an empty system.
  seconds(fx.dustInterval + 0.7);
  EXPECT_FALSE(fx.dustVFX->isAlive()) << "the puff is gone";
  fx.OnBodyImpact(floor, up, 2.0f * fx.dustSpeed);
  EXPECT_TRUE(fx.dustVFX->isAlive()) << "the next hard landing raises dust again";
}

TEST_F(Looks, ALevelPlayedToItsEndRaisesDustWhereTheBodyLands) {
  start(2);
  const nlohmann::json plans = app::loadPlans(*runtime);
  // Plans are keyed by template number, which counts from zero: level 2 plays Map1, hence "1".
  const nlohmann::json& p = plans.at("1");
  app::PlanRunner runner(*runtime, {p.value("pin", 0.5f), p.value("wait", 0.0f), p.value("via", -1.0f)});
  bool dust = false;
  // Stops after 30 s of game time. A run still going then keeps the outcome Running and fails the
  // check for a win.
  for (int frame = 0; frame < 60 * 30 && runner.tick() == app::Outcome::Running; ++frame) {
    runtime->frame(1.0 / 60.0);
    // Sampled after each frame and remembered, because the puff may be over long before the level
    // is won.
    dust = dust || effects().dustVFX->isAlive();
  }
  EXPECT_EQ(runner.outcome(), app::Outcome::Won);
  EXPECT_TRUE(dust);
}

TEST_F(Looks, TheFadeCoversTheSwapOfTheMapAndThenSwitchesOff) {
  start(1);
  ScreenFade* fade = nullptr;
  for (ScreenFade* f : runtime->world().findAll<ScreenFade>()) fade = f;
  ASSERT_NE(fade, nullptr);
  // Lets the fade from the scene's own start finish, so that what is seen later comes from the
  // swap alone.
  seconds(1.0);
  EXPECT_FALSE(fade->fadeImage->gameObject().activeInHierarchy()) << "off once faded";
  game()->setState(Game::States::Playing);
  // No frame runs between going home and the checks below, so the cover must be fully opaque at
  // the moment of the swap, not one frame later.
  game()->setState(Game::States::Home);  // back home: a new copy of the map
  ASSERT_EQ(game()->state(), Game::States::Home);
  EXPECT_TRUE(fade->fadeImage->gameObject().activeInHierarchy());
  EXPECT_EQ(fade->fadeImage->color().a, 1.0f) << "the swap itself is hidden";
  seconds(fade->fadeTime * 0.5);
  EXPECT_GT(fade->fadeImage->color().a, 0.0f);
  EXPECT_LT(fade->fadeImage->color().a, 1.0f);
  // The extra 0.1 s covers rounding to whole frames. With a fadeTime of 0.25 the two waits run 8
  // and 14 frames, 22 in all, where the fade needs 15.
  seconds(fade->fadeTime * 0.5 + 0.1);
  EXPECT_FALSE(fade->fadeImage->gameObject().activeInHierarchy());
}

TEST_F(Looks, AtRestTheEffectsCostNothing) {
  start(2);
  seconds(2.0);  // the body hangs still, the fade is over
  auto* tweens = runtime->world().system<engine::TweenSystem>();
  // Other tweens may be running on the home screen, so the count is compared with itself rather
  // than with zero.
  const size_t tweensBefore = tweens->count();
  BodyEffects& fx = effects();
  const uint64_t before = allocationCount();
  frames(120);
  // The difference is taken before any expectation runs, so that allocations made by the test's
  // own checks and messages are not counted as the game's.
  const uint64_t allocations = allocationCount() - before;
  EXPECT_EQ(allocations, 0u) << "heap allocations in two seconds of a still home screen";
  EXPECT_EQ(tweens->count(), tweensBefore) << "no tween of the effects runs at rest";
  EXPECT_FALSE(fx.snapVFX->isAlive());
  EXPECT_FALSE(fx.snapFlash->isAlive());
  EXPECT_FALSE(fx.dustVFX->isAlive());
}

}  // namespace
}  // namespace snipdrop::test
