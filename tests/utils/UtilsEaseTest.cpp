/*
 * Checks twelve easing curves at 0, 0.25, 0.5, 0.75 and 1, one table row per curve, with a single
 * loop running the same assertions on each row.
 */
#include "utils/UtilsEase.h"

#include <gtest/gtest.h>

namespace {

struct EaseCase {
  const char* name;
  float (*ease)(float);
  float atQuarter;
  float atHalf;
  float atThreeQuarters;
};

TEST(UtilsEaseTest, CurvesHitTheirValues) {
  // The expected values follow from the power of each curve: InCubic at 0.25 is 0.25^3 = 0.015625,
  // OutQuad is 1 - 0.75^2 = 0.4375, and InOutQuad is half of InQuad at 0.5, so 0.125.
  const EaseCase cases[] = {
      {"InQuad", &UtilsEase::InQuad, 0.0625f, 0.25f, 0.5625f},
      {"OutQuad", &UtilsEase::OutQuad, 0.4375f, 0.75f, 0.9375f},
      {"InOutQuad", &UtilsEase::InOutQuad, 0.125f, 0.5f, 0.875f},
      {"InCubic", &UtilsEase::InCubic, 0.015625f, 0.125f, 0.421875f},
      {"OutCubic", &UtilsEase::OutCubic, 0.578125f, 0.875f, 0.984375f},
      {"InOutCubic", &UtilsEase::InOutCubic, 0.0625f, 0.5f, 0.9375f},
      {"InQuart", &UtilsEase::InQuart, 0.00390625f, 0.0625f, 0.31640625f},
      {"OutQuart", &UtilsEase::OutQuart, 0.68359375f, 0.9375f, 0.99609375f},
      {"InOutQuart", &UtilsEase::InOutQuart, 0.03125f, 0.5f, 0.96875f},
      {"InQuint", &UtilsEase::InQuint, 0.0009765625f, 0.03125f, 0.2373046875f},
      {"OutQuint", &UtilsEase::OutQuint, 0.7626953125f, 0.96875f, 0.9990234375f},
      {"InOutQuint", &UtilsEase::InOutQuint, 0.015625f, 0.5f, 0.984375f},
  };
  for (const EaseCase& c : cases) {
    // Rows share these assertions, so the streamed name is what tells which curve failed.
    EXPECT_FLOAT_EQ(c.ease(0.0f), 0.0f) << c.name;
    EXPECT_FLOAT_EQ(c.ease(1.0f), 1.0f) << c.name;
    EXPECT_FLOAT_EQ(c.ease(0.25f), c.atQuarter) << c.name;
    EXPECT_FLOAT_EQ(c.ease(0.5f), c.atHalf) << c.name;
    EXPECT_FLOAT_EQ(c.ease(0.75f), c.atThreeQuarters) << c.name;
    // The halves of the in-out forms meet at 0.5 without a jump.
    EXPECT_NEAR(c.ease(0.4999f), c.ease(0.5f), 1e-3f) << c.name;
  }
}

}  // namespace
