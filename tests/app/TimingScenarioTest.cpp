// Animations chained from one step to the next keep their timing over many steps, to one frame:
// a travelling saw never waits at the end of a leg, and the tutorial finger's loop lasts what its
// steps add up to.
#include "GameFixture.h"

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/mechanics/Traps.h"
#include "game/session/Menus.h"
#include "game/ui/Tutorial.h"

namespace snipdrop::test {
namespace {

constexpr double kStep = 1.0 / 60.0;

TEST_F(GameFixture, ASawTravelsBackAndForthAtItsSpeedWithoutStoppingAtThePoints) {
  start(8);  // Map7: a saw from x = -3.5 to 3.5 at 2.5 units per second, legs of 2.8 s
  SawAnimation* saw = game()->map()->gameObject().getComponentInChildren<SawAnimation>();
  ASSERT_NE(saw, nullptr);
  ASSERT_EQ(saw->pathPos.size(), 2u);
  const float from = saw->pathPos[0].x, to = saw->pathPos[1].x;
  const double speed = saw->moveSpeed, leg = std::abs(to - from) / speed;
  // Where the saw is now fixes when it set off; from then on it follows a triangle wave.
  const double setOff = runtime->world().time().time - std::abs(saw->transform().localPosition().x - from) / speed;
  double worst = 0.0;
  for (int i = 0; i < 60 * 14; ++i) {  // five legs
    frames(1);
    const double t = std::fmod(runtime->world().time().time - setOff, 2.0 * leg);
    const double along = t <= leg ? t : 2.0 * leg - t;
    const double expected = from + (to > from ? 1.0 : -1.0) * along * speed;
    worst = std::max(worst, std::abs(saw->transform().localPosition().x - expected));
  }
  EXPECT_LT(worst, speed * kStep) << "off its timing by more than one frame's travel";
}

TEST_F(GameFixture, TheCutButtonTutorialLoopsEvery1Point75SecondsToOneFrame) {
  start(3);  // a level without its own tutorial: only this loop runs
  game()->menuHome->bPlay->onClick().invoke();
  TutoFingerPin* finger = game()->menuGame->tutoFingerPin.get();
  ASSERT_NE(finger, nullptr);
  auto* image = finger->gameObject().getComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  // As a tutorial cutting area starts it: fade in 0.5 s, tilt 0.25 s, press 0.25 s, tilt back
  // 0.25 s, fade out 0.5 s, again.
  finger->StartTutorial({200, -800}, {200, -800}, 0.25f, true);
  const double started = runtime->world().time().time;
  auto expected = [](double t) {
    t = std::fmod(t, 1.75);
    if (t < 0.5) return t / 0.5;
    if (t < 1.25) return 1.0;
    return 1.0 - (t - 1.25) / 0.5;
  };
  double worst = 0.0;
  for (int i = 0; i < 60 * 9; ++i) {  // five cycles
    frames(1);
    worst = std::max(worst, std::abs(image->alpha() - expected(runtime->world().time().time - started)));
  }
  EXPECT_LT(worst, kStep / 0.5 + 1e-3) << "the fades are off by more than one frame";
  finger->StopTutorial();
}

}  // namespace
}  // namespace snipdrop::test
