/*
 * Checks the easing curves by their ends, by known values in between and by their shape, and
 * checks that names and curves convert both ways. Two tests walk through the whole enum by number,
 * while the value and symmetry tests use lists kept by hand, so a new curve has to be added to
 * those.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/Ease.h"

namespace engine::test {
namespace {

// Needs InOutBounce to stay the last value and the numbering to run from 0 without gaps. A curve
// added after it would be skipped by the loops.
constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOneAndClampsOutside) {
  for (int i = 0; i < kEaseCount; ++i) {
    const auto e = static_cast<Ease>(i);
    // Puts the curve's name into the message of any failure in this pass.
    SCOPED_TRACE(std::string(easeName(e)));
    // The ends are compared exactly. The plain formula of InExpo, 2 to the power 10(t - 1), gives
    // about 0.00098 at 0, so an exact 0 needs the ends treated apart.
    EXPECT_EQ(evaluateEase(e, 0.0f), 0.0f);
    EXPECT_EQ(evaluateEase(e, 1.0f), 1.0f);
    EXPECT_EQ(evaluateEase(e, -0.5f), 0.0f);
    EXPECT_EQ(evaluateEase(e, 2.0f), 1.0f);
    // NaN fails every comparison, so a clamp that only asks whether t is below 0 or above 1 would
    // let it through.
    EXPECT_EQ(evaluateEase(e, std::nanf("")), 0.0f);
  }
}

struct Sample {
  Ease ease;
  float t;
  float expected;
};

// Values of the textbook curves worked out by hand (back overshoot s = 1.70158, in-out back
// s = 1.70158 * 1.525, elastic period 0.3, bounce from four parabolas with n = 7.5625).
const Sample kSamples[] = {
    {Ease::Linear, 0.5f, 0.5f},         {Ease::Linear, 0.2f, 0.2f},
    {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::OutQuad, 0.25f, 0.4375f},
    {Ease::InOutQuad, 0.5f, 0.5f},      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InSine, 0.5f, 0.2928932f},   {Ease::OutSine, 0.5f, 0.7071068f},  {Ease::InOutSine, 0.5f, 0.5f},
    {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},     {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InQuint, 0.5f, 0.03125f},    {Ease::OutQuint, 0.5f, 0.96875f},
    {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InOutExpo, 0.5f, 0.5f},
    {Ease::InCirc, 0.5f, 0.1339746f},   {Ease::OutCirc, 0.5f, 0.8660254f},
    {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::InOutBack, 0.5f, 0.5f},      {Ease::InOutBack, 0.75f, 1.0996818f},
    {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},  {Ease::OutBounce, 0.2f, 0.3025f},
    {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InElastic, 0.5f, -0.015625f},
};

TEST(EaseTest, MidpointsMatchTheTextbookCurves) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(std::string(easeName(s.ease)) + " at " + std::to_string(s.t));
    // The margin covers float rounding and the seven digits of the table. OutBounce at 0.2 is on
    // the first parabola, 7.5625 * 0.04 = 0.3025; at 0.5 it is on the second, 0.75 + 0.015625.
    EXPECT_NEAR(evaluateEase(s.ease, s.t), s.expected, 2e-5f);
  }
}

TEST(EaseTest, InOutCurvesAreSymmetricAboutTheMiddle) {
  const Ease symmetric[] = {Ease::InOutQuad, Ease::InOutSine, Ease::InOutCubic, Ease::InOutBack, Ease::InOutBounce,
                            Ease::InOutCirc};
  for (Ease e : symmetric) {
    SCOPED_TRACE(std::string(easeName(e)));
    for (float t = 0.05f; t < 0.5f; t += 0.05f) {
      // Points equally far from both ends must add up to 1: InOutQuad gives 0.125 at 0.25 and
      // 0.875 at 0.75. The loop stays below 0.5, where both points would be the same.
      EXPECT_NEAR(evaluateEase(e, t) + evaluateEase(e, 1.0f - t), 1.0f, 1e-5f);
    }
  }
}

TEST(EaseTest, OutBackOvershootsOnceThenSettlesOnOne) {
  float peak = 0.0f;
  // The curve peaks near t = 0.58 at about 1.1, and steps of 0.01 come close enough for the narrow
  // window below.
  for (int i = 1; i < 100; ++i) peak = std::max(peak, evaluateEase(Ease::OutBack, i / 100.0f));
  EXPECT_GT(peak, 1.09f);  // the textbook overshoot is about 10%
  EXPECT_LT(peak, 1.11f);
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRefused) {
  for (int i = 0; i < kEaseCount; ++i) {
    const auto e = static_cast<Ease>(i);
    Ease back = Ease::Linear;
    // Fatal, because a refused name leaves nothing worth comparing.
    ASSERT_TRUE(easeFromName(easeName(e), back)) << easeName(e);
    EXPECT_EQ(back, e);
  }
  // Starts from a value neither lookup would give, so the last check shows that a refused name
  // leaves the output alone. The lower-case spelling is refused, so case matters.
  Ease out = Ease::InBack;
  EXPECT_FALSE(easeFromName("outquad", out));
  EXPECT_FALSE(easeFromName("", out));
  EXPECT_EQ(out, Ease::InBack);
}

}  // namespace
}  // namespace engine::test
