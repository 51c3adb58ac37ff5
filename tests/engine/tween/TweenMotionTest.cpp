/*
 * Checks the values tweens write over time: moves, scales, rotations, loops, delays, snapping and
 * tweens through a getter and a setter. Each test starts a tween on the fixture's box or on a
 * component, runs the world to a chosen moment and compares the value with one worked out by hand.
 * Linear ease is used in most of them so that the expected value follows directly from the elapsed
 * share. Times are multiples of 1/64 s where a test needs to hit the end of a play exactly.
 */
#include <string>

#include <glm/gtc/constants.hpp>

#include "TweenFixture.h"

namespace engine::test {
namespace {

using TweenMotionTest = TweenFixture;

TEST_F(TweenMotionTest, LinearMoveIsProportionalAndLandsExactlyOnTheEnd) {
  tr.setLocalPosition({1, 2, 3});
  tweens.localMove(tr, {5, 2, -1}, 1.0f).setEase(Ease::Linear);
  seconds(0.25);
  // A quarter of the way, x is 1 + 4 * 0.25 = 2 and z is 3 - 4 * 0.25 = 2. The end is compared
  // exactly afterwards, so it must not carry rounding from the interpolation.
  EXPECT_THAT(tr.localPosition(), VecNear(glm::vec3(2, 2, 2), 1e-5f));
  seconds(0.75);
  EXPECT_EQ(tr.localPosition(), glm::vec3(5, 2, -1));
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_FALSE(tweens.isTweening(box));
}

TEST_F(TweenMotionTest, DefaultEaseIsOutQuad) {
  Tween& t = tweens.localMove(tr, {4, 0, 0}, 1.0f);
  EXPECT_EQ(t.ease(), Ease::OutQuad);
  seconds(0.5);
  EXPECT_NEAR(tr.localPosition().x, 3.0f, 1e-5f);  // 4 * 0.75
}

TEST_F(TweenMotionTest, TheStartIsReadAtTheFirstStepNotAtCreation) {
  tweens.localScale(tr, 1.0f, 0.5f).setEase(Ease::Linear);
  tr.setLocalScale(glm::vec3(0.0f));  // as a grow-from-nothing animation does right after starting
  seconds(0.25);
  EXPECT_THAT(tr.localScale(), VecNear(glm::vec3(0.5f), 1e-5f));
}

TEST_F(TweenMotionTest, OneScaleAxisLeavesTheOthersToOtherTweens) {
  tr.setLocalScale({1, 1, 1});
  // Both tweens write the same scale vector in each step. Each may change only its own component,
  // or the later one would undo the earlier one's work.
  tweens.localScaleAxis(tr, Axis::Y, 0.3f, 0.25f).setEase(Ease::OutBack);
  tweens.localScaleAxis(tr, Axis::X, 0.15f, 0.5f).setEase(Ease::InOutSine);
  float lowestY = 1.0f;
  for (int i = 0; i < 16; ++i) {
    world.runFrame(kFrame);
    lowestY = std::min(lowestY, tr.localScale().y);
  }
  EXPECT_LT(lowestY, 0.3f);  // back-out overshoots past the end before settling
  EXPECT_EQ(tr.localScale().y, 0.3f);
  // Half of the 0.5 s has run and the in-out sine is at 0.5 there: 1 + (0.15 - 1) * 0.5 = 0.575.
  EXPECT_NEAR(tr.localScale().x, 0.575f, 1e-5f);  // half-way through the in-out sine
  EXPECT_EQ(tr.localScale().z, 1.0f);
  seconds(0.25);
  EXPECT_EQ(tr.localScale(), glm::vec3(0.15f, 0.3f, 1.0f));
}

TEST_F(TweenMotionTest, RotateToTakesTheShortestWay) {
  tweens.localRotateEuler(tr, {0, 0, 270}, 1.0f).setEase(Ease::Linear);  // = -90 about z
  seconds(0.5);
  const glm::vec3 x = tr.localRotation() * glm::vec3(1, 0, 0);
  // Half of -90 degrees turns x to -45 degrees. Going the long way would be at +135 degrees by now
  // and point the opposite way.
  EXPECT_THAT(x, VecNear(glm::normalize(glm::vec3(1, -1, 0)), 1e-4f));
  seconds(0.5);
  EXPECT_THAT(tr.localRotation() * glm::vec3(1, 0, 0), VecNear(glm::vec3(0, -1, 0), 1e-5f));
}

TEST_F(TweenMotionTest, RotateByTurnsThePositiveWayAboutTheLocalAxis) {
  // Tilted first, so a world-axis rotation would give a different answer than a local one.
  tr.setLocalRotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
  const glm::quat start = tr.localRotation();
  tweens.localRotateBy(tr, {0, 0, 1}, 90.0f, 1.0f).setEase(Ease::Linear);
  seconds(1.0);
  // Multiplying the turn on the right applies it in the object's own frame. On the left it would
  // turn about the parent's axis.
  const glm::quat expected = start * glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
  // Two rotated axes fix the whole rotation and avoid comparing quaternion components, whose sign
  // may differ for the same rotation.
  EXPECT_THAT(tr.localRotation() * glm::vec3(1, 0, 0), VecNear(expected * glm::vec3(1, 0, 0), 1e-5f));
  EXPECT_THAT(tr.localRotation() * glm::vec3(0, 1, 0), VecNear(expected * glm::vec3(0, 1, 0), 1e-5f));
}

TEST_F(TweenMotionTest, IncrementalSpinBy360KeepsTurningWithoutEnd) {
  bool completed = false;
  // A full turn ends in the orientation it started from, so a shortest-way rotation would not move
  // at all. The angle itself has to be animated.
  tweens.localRotateBy(tr, {0, 0, 1}, 360.0f, 1.0f)
      .setEase(Ease::Linear)
      .setLoops(-1, LoopType::Incremental)
      .onComplete([&] { completed = true; });
  struct Probe {
    double at;
    glm::vec3 x;  // where the local x axis points
  };
  // Probe times count from the start, so each pass runs only the difference to the one before. At
  // 1.75 s the object has made one and three quarter turns, and x points along -y.
  double now = 0.0;
  for (const Probe p : {Probe{0.25, {0, 1, 0}}, Probe{0.5, {-1, 0, 0}}, Probe{1.75, {0, -1, 0}},
                        Probe{10.125, glm::normalize(glm::vec3(1, 1, 0))}}) {
    seconds(p.at - now);
    now = p.at;
    SCOPED_TRACE(p.at);
    EXPECT_THAT(tr.localRotation() * glm::vec3(1, 0, 0), VecNear(p.x, 1e-3f));
  }
  EXPECT_TRUE(tweens.isTweening(box));
  EXPECT_FALSE(completed);
}

struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  double at;       // seconds after the start of a 1 s linear move from 0 to 2
  float expected;  // x at that time
  bool running;
};

// Some cases worked through: yoyo at 1.25 is a quarter into the way back, 2 - 0.5 = 1.5.
// Incremental at 2.5 has two whole plays and a half, 4 + 1 = 5. Endless restart at 7.75 is three
// quarters into a play, 1.5.
const LoopCase kLoops[] = {
    {"restart mid second play", LoopType::Restart, 2, 1.25, 0.5f, true},
    {"restart end", LoopType::Restart, 2, 2.0, 2.0f, false},
    {"yoyo going back", LoopType::Yoyo, 2, 1.25, 1.5f, true},
    {"yoyo two plays end at start", LoopType::Yoyo, 2, 2.0, 0.0f, false},
    {"yoyo three plays end at end", LoopType::Yoyo, 3, 3.0, 2.0f, false},
    {"incremental mid third play", LoopType::Incremental, 3, 2.5, 5.0f, true},
    {"incremental end", LoopType::Incremental, 3, 3.0, 6.0f, false},
    {"endless restart", LoopType::Restart, -1, 7.75, 1.5f, true},
    {"one play", LoopType::Restart, 1, 1.5, 2.0f, false},
    {"zero counts as one", LoopType::Restart, 0, 1.5, 2.0f, false},
};

TEST_F(TweenMotionTest, LoopTypes) {
  for (const LoopCase& c : kLoops) {
    SCOPED_TRACE(c.name);
    // Cases that are still running at their check leave a tween behind. It would go on writing the
    // position and refer to a counter that no longer exists.
    tweens.killAll();
    tr.setLocalPosition(glm::vec3(0.0f));
    int completions = 0;
    tweens.localMove(tr, {2, 0, 0}, 1.0f).setEase(Ease::Linear).setLoops(c.loops, c.type).onComplete([&] {
      ++completions;
    });
    seconds(c.at);
    EXPECT_NEAR(tr.localPosition().x, c.expected, 1e-4f);
    EXPECT_EQ(tweens.isTweening(box), c.running);
    EXPECT_EQ(completions, c.running ? 0 : 1);
  }
}

TEST_F(TweenMotionTest, AFrameLongerThanSeveralPlaysKeepsCountAndIncrement) {
  tweens.localMove(tr, {1, 0, 0}, 0.1f).setEase(Ease::Linear).setLoops(-1, LoopType::Incremental);
  world.runFrame(0.25);  // two and a half plays in one step
  EXPECT_NEAR(tr.localPosition().x, 2.5f, 1e-4f);
}

TEST_F(TweenMotionTest, DelayHoldsTheStartAndReadsTheStartValueWhenItEnds) {
  tweens.localMove(tr, {4, 0, 0}, 1.0f).setEase(Ease::Linear).setDelay(0.5f);
  seconds(0.25);
  // The object is moved while the delay still runs. The move must start from 2, so half a play
  // later it is at 2 + (4 - 2) * 0.5 = 3.
  tr.setLocalPosition({2, 0, 0});
  seconds(0.25);
  EXPECT_EQ(tr.localPosition(), glm::vec3(2, 0, 0));
  seconds(0.5);
  EXPECT_NEAR(tr.localPosition().x, 3.0f, 1e-5f);
  seconds(0.5);
  EXPECT_EQ(tr.localPosition().x, 4.0f);
}

TEST_F(TweenMotionTest, SnappingRoundsWrittenComponents) {
  tweens.localMove(tr, {10, 0, 0}, 1.0f).setEase(Ease::Linear).setSnapping();
  for (int i = 0; i < 64; ++i) {
    world.runFrame(kFrame);
    EXPECT_EQ(tr.localPosition().x, std::round(tr.localPosition().x));
  }
  EXPECT_EQ(tr.localPosition().x, 10.0f);
}

TEST_F(TweenMotionTest, ValueTweensWriteThroughTheSetter) {
  Fader& fader = box.addComponent<Fader>();
  glm::vec2 anchored{200, -800};
  glm::vec4 colour{1, 0.5f, 0.25f, 1};
  // The three tweens share the component as their target but write different values, so none of
  // them may replace another.
  tweens.tweenFloat(fader, [&] { return fader.alpha; }, [&](float a) { fader.setAlpha(a); }, 0.0f, 0.5f)
      .setEase(Ease::Linear);
  tweens.tweenVec2(fader, [&] { return anchored; }, [&](const glm::vec2& v) { anchored = v; }, {0, 0}, 0.5f)
      .setEase(Ease::Linear);
  tweens.tweenVec4(fader, [&] { return colour; }, [&](const glm::vec4& v) { colour = v; }, {0, 0, 0, 0}, 0.5f)
      .setEase(Ease::Linear);
  seconds(0.25);
  EXPECT_NEAR(fader.alpha, 0.5f, 1e-5f);
  EXPECT_THAT(anchored, VecNear(glm::vec2(100, -400), 1e-3f));
  EXPECT_THAT(colour, VecNear(glm::vec4(0.5f, 0.25f, 0.125f, 0.5f), 1e-5f));
  EXPECT_TRUE(tweens.isTweening(fader));
  EXPECT_FALSE(tweens.isTweening(box));  // keyed by the component, not by its object
  seconds(0.25);
  EXPECT_EQ(fader.alpha, 0.0f);
  EXPECT_EQ(anchored, glm::vec2(0, 0));
}

TEST_F(TweenMotionTest, AngleTweensGoTheShortWayRound) {
  // The results are not wrapped into one turn: 350 to 10 climbs through 360 and ends at 370, and
  // 10 to 350 falls through 0 to -10. From 0 to 720 is a whole number of turns, so nothing moves.
  struct Case {
    float from, to, half, end;
  };
  Fader& f = box.addComponent<Fader>();
  for (const Case c : {Case{350, 10, 360, 370}, Case{10, 350, 0, -10}, Case{0, 30, 15, 30}, Case{30, 0, 15, 0},
                       Case{-170, 170, -180, -190}, Case{0, 720, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    f.alpha = c.from;
    tweens.tweenAngle(f, [&] { return f.alpha; }, [&](float a) { f.alpha = a; }, c.to, 0.5f).setEase(Ease::Linear);
    seconds(0.25);
    EXPECT_NEAR(f.alpha, c.half, 1e-3f);
    seconds(0.25);
    EXPECT_NEAR(f.alpha, c.end, 1e-3f);
  }
}

}  // namespace
}  // namespace engine::test
