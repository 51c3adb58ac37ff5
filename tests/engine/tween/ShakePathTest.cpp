/*
 * Builds shake paths from seeded generators and checks the list of points and the positions
 * sampled between them. A path is a chain of offsets that begins and ends at zero, with random
 * points in between whose length and turning angle are bounded by the build arguments. The tests
 * read the chain through points() and the interpolated offset through sample(), whose argument
 * runs from 0 to 1 over the whole path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/tween/ShakePath.h"

namespace engine::test {
namespace {

TEST(ShakePathTest, ChainStartsAndEndsAtZeroWithVibratoChangesPerSecond) {
  std::mt19937 rng(7);
  ShakePath path;
  path.build(rng, 0.25f, 0.15f, 20, 90.0f, true);
  // 20 changes per second over 0.25 s: 5 segments, so 4 random points between two zeros.
  ASSERT_EQ(path.points().size(), 6u);
  EXPECT_EQ(path.points().front(), glm::vec3(0.0f));
  EXPECT_EQ(path.points().back(), glm::vec3(0.0f));
  EXPECT_EQ(path.sample(0.0f), glm::vec3(0.0f));
  EXPECT_EQ(path.sample(1.0f), glm::vec3(0.0f));
  EXPECT_EQ(path.sample(1.5f), glm::vec3(0.0f));
}

TEST(ShakePathTest, AShortOrSlowShakeStillMovesOnce) {
  std::mt19937 rng(7);
  ShakePath path;
  // One change per second over 0.01 s gives far less than one segment, yet the chain must still
  // hold three points: zero, one random point at full strength, zero.
  path.build(rng, 0.01f, 1.0f, 1, 90.0f, false);
  ASSERT_EQ(path.points().size(), 3u);
  EXPECT_NEAR(glm::length(path.points()[1]), 1.0f, 1e-5f);
}

TEST(ShakePathTest, FadeOutShrinksTheReachLinearlyWithoutItEveryPointIsAtFullStrength) {
  std::mt19937 rng(11);
  ShakePath path;
  path.build(rng, 1.0f, 2.0f, 10, 90.0f, true);
  const auto& p = path.points();
  ASSERT_EQ(p.size(), 11u);
  // The two end points are skipped because they are zero by rule. With strength 2 and ten
  // segments, point 5 must have length 2 * (1 - 0.5) = 1.
  for (size_t k = 1; k + 1 < p.size(); ++k) EXPECT_NEAR(glm::length(p[k]), 2.0f * (1.0f - k / 10.0f), 1e-5f) << k;

  path.build(rng, 1.0f, 2.0f, 10, 90.0f, false);
  for (size_t k = 1; k + 1 < path.points().size(); ++k) EXPECT_NEAR(glm::length(path.points()[k]), 2.0f, 1e-5f) << k;
}

TEST(ShakePathTest, RandomnessBoundsTheTurnAwayFromAStraightReversal) {
  struct Case {
    float randomness;
    float maxDegreesFromReversal;
  };
  for (const Case c : {Case{0.0f, 0.01f}, Case{30.0f, 30.01f}, Case{90.0f, 90.01f}}) {
    SCOPED_TRACE(c.randomness);
    std::mt19937 rng(3);
    ShakePath path;
    path.build(rng, 2.0f, 1.0f, 20, c.randomness, false);
    const auto& p = path.points();
    for (size_t k = 2; k + 1 < p.size(); ++k) {
      // The previous direction is negated, so 0 degrees means a straight reversal. The loop starts
      // at 2 because p[0] is zero and has no direction, and the clamp keeps acos from returning
      // NaN when rounding pushes the cosine past 1.
      const float cosine = glm::dot(glm::normalize(p[k]), -glm::normalize(p[k - 1]));
      const float degrees = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
      EXPECT_LE(degrees, c.maxDegreesFromReversal) << k;
    }
  }
}

TEST(ShakePathTest, SamplesStayWithinStrengthAndInterpolateBetweenPoints) {
  std::mt19937 rng(5);
  ShakePath path;
  path.build(rng, 0.5f, 0.4f, 12, 180.0f, false);
  for (int i = 0; i <= 1000; ++i) EXPECT_LE(glm::length(path.sample(i / 1000.0f)), 0.4f + 1e-5f);
  const auto& p = path.points();
  const float segments = static_cast<float>(p.size() - 1);
  // Position 1.5 in segment units lies half-way between points 1 and 2, so linear interpolation
  // must give their average.
  const glm::vec3 mid = path.sample(1.5f / segments);
  const glm::vec3 expected = (p[1] + p[2]) * 0.5f;
  EXPECT_NEAR(glm::length(mid - expected), 0.0f, 1e-5f);
}

TEST(ShakePathTest, TheSameSeedGivesTheSameShake) {
  std::mt19937 a(42), b(42);
  ShakePath pa, pb;
  pa.build(a, 0.25f, 0.15f, 20, 90.0f, true);
  pb.build(b, 0.25f, 0.15f, 20, 90.0f, true);
  EXPECT_EQ(pa.points(), pb.points());
}

}  // namespace
}  // namespace engine::test
