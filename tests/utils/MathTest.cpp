/*
 * Checks the numeric helpers: range remapping, decimal rounding, random vectors, flattening
 * between 2D and 3D, and a quadratic curve. Inputs are chosen so that expected values can be
 * worked out by hand, and the random vectors are checked by bounds and by repeating a seed.
 */
#include <gtest/gtest.h>

#include "utils/BezierCurve.h"
#include "utils/ExtensionMethods.h"
#include "utils/PgVectorExtensions.h"

namespace {

TEST(MathTest, RemapClampsToTheSourceRange) {
  struct Case {
    float value, from1, to1, from2, to2, expected;
  };
  // The value is clamped first and then mapped linearly. In the falling row 2.5 is a quarter of
  // the way through 0..10, so the result is 100 - 0.25 * 100 = 75. An empty source range would
  // otherwise divide by zero.
  const Case cases[] = {
      {5, 0, 10, 0, 100, 50},
      {-5, 0, 10, 0, 100, 0},     // below: clamped to from1
      {15, 0, 10, 0, 100, 100},   // above: clamped to to1
      {2.5f, 0, 10, 100, 0, 75},  // falling target range
      {0, -1, 1, 0, 1, 0.5f},
      {3, 3, 3, 7, 9, 7},         // no slope: the start of the target range
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ExtensionMethods::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.expected)
        << c.value << " in [" << c.from1 << ", " << c.to1 << "]";
  }
}

TEST(MathTest, RoundHalvesToEven) {
  struct Case {
    glm::vec3 in;
    int places;
    glm::vec3 out;
  };
  // 0.125 and 0.375 are exact in binary, so they are true ties: 12.5 goes to 12 and 37.5 to 38.
  // With -1 places the tens are rounded: 25 is 2.5 tens and gives 20, 35 gives 40.
  const Case cases[] = {
      {{0.125f, 0.375f, 1.23456f}, 2, {0.12f, 0.38f, 1.23f}},
      {{2.5f, 3.5f, -2.5f}, 0, {2, 4, -2}},
      {{0.5f, 1.5f, -0.5f}, 0, {0, 2, -0.0f}},
      {{1234.5f, 25, 35}, -1, {1230, 20, 40}},
  };
  for (const Case& c : cases) {
    const glm::vec3 got = ExtensionMethods::Round(c.in, c.places);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], c.out[i]) << c.in[i] << " at " << c.places;
  }
  EXPECT_FLOAT_EQ(ExtensionMethods::Round(glm::vec3(0.125f)).x, 0.12f);  // two places by default
}

TEST(MathTest, RandomVectorStaysInRangeAndIgnoresTheReceiver) {
  ExtensionMethods::SetSeed(11);
  for (int i = 0; i < 1000; ++i) {
    // Draws from -2..3 are scaled per axis by 1, 10 and 0, hence the bounds below. The receiver of
    // 1000 would break them if it were added in.
    const glm::vec3 v = ExtensionMethods::Random(glm::vec3(1000), -2, 3, 1, 10, 0);
    EXPECT_GE(v.x, -2);
    EXPECT_LE(v.x, 3);
    EXPECT_GE(v.y, -20);
    EXPECT_LE(v.y, 30);
    EXPECT_EQ(v.z, 0);
  }
  ExtensionMethods::SetSeed(5);
  const glm::vec3 a = ExtensionMethods::Random(glm::vec3(0));
  // Restarting the sequence makes both calls draw the same numbers, so a difference could come
  // only from the receiver.
  ExtensionMethods::SetSeed(5);
  const glm::vec3 b = ExtensionMethods::Random(glm::vec3(-77));
  EXPECT_EQ(a, b);
  EXPECT_NE(a.x, a.y);  // three independent draws
}

TEST(MathTest, FlatVectors) {
  EXPECT_EQ(PgVectorExtensions::ToFlatVector3XZ({1, 2}), glm::vec3(1, 0, 2));
  EXPECT_EQ(PgVectorExtensions::ToFlatVector2({1, 2, 3}), glm::vec2(1, 3));
  EXPECT_EQ(PgVectorExtensions::ToFlattened({1, 2, 3}), glm::vec3(1, 0, 3));
  EXPECT_EQ(PgVectorExtensions::SetX(glm::vec3(1, 2, 3), 9), glm::vec3(9, 2, 3));
  EXPECT_EQ(PgVectorExtensions::SetY(glm::vec3(1, 2, 3), 9), glm::vec3(1, 9, 3));
  EXPECT_EQ(PgVectorExtensions::SetZ(glm::vec3(1, 2, 3), 9), glm::vec3(1, 2, 9));
  EXPECT_EQ(PgVectorExtensions::SetY(glm::vec2(1, 2), 9), glm::vec2(1, 9));
}

TEST(MathTest, QuadraticCurveEndsAndMiddle) {
  const glm::vec3 a(0, 0, 0), b(2, 4, 0), c(4, 0, 2);
  EXPECT_EQ(BezierCurve::QuadraticCurve(a, b, c, 0), a);
  EXPECT_EQ(BezierCurve::QuadraticCurve(a, b, c, 1), c);
  // At 0.5 the weights are 1/4, 1/2 and 1/4, giving (2, 2, 0.5). These fractions are exact in
  // binary, so plain equality holds.
  EXPECT_EQ(BezierCurve::QuadraticCurve(a, b, c, 0.5f), (a + 2.0f * b + c) / 4.0f);
}

}  // namespace
