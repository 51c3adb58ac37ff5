/*
 * Checks the arithmetic behind spatial sound without a device: distance attenuation, custom
 * roll-off curves, and the gain and direction that computeSpatialMix() derives from a listener and
 * a source. Attenuation feeds the gain, and the blend then decides how far gain and direction move
 * from the centred, unattenuated sound. Directions come out in listener space with +x to the right
 * and -z ahead, whereas in the world an unrotated listener faces +z.
 */
#include "engine/audio/Spatial.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <array>

#include <glm/geometric.hpp>

namespace engine {
namespace {

struct AttenuationCase {
  AudioRolloff rolloff;
  float distance;
  float expected;
};

// Linear gives (10 - 6) / (10 - 2) = 0.5 at 6, logarithmic min / distance = 2 / 4 = 0.5 at 4. The
// default custom curve falls in a line over distance / max, so 5 / 10 gives 0.5 and the minimum
// distance plays no part.
TEST(SpatialTest, DistanceAttenuationFollowsTheRolloff) {
  // min 2, max 10 throughout.
  const AttenuationCase cases[] = {
      {AudioRolloff::Linear, 0.f, 1.f},       {AudioRolloff::Linear, 2.f, 1.f},
      {AudioRolloff::Linear, 6.f, 0.5f},      {AudioRolloff::Linear, 10.f, 0.f},
      {AudioRolloff::Linear, 50.f, 0.f},      {AudioRolloff::Logarithmic, 1.f, 1.f},
      {AudioRolloff::Logarithmic, 4.f, 0.5f}, {AudioRolloff::Logarithmic, 10.f, 0.2f},
      // Held at the max-distance value beyond it, not cut to silence.
      {AudioRolloff::Logarithmic, 40.f, 0.2f}, {AudioRolloff::Custom, 0.f, 1.f},
      {AudioRolloff::Custom, 5.f, 0.5f},       {AudioRolloff::Custom, 20.f, 0.f},
  };
  for (const AttenuationCase& c : cases) {
    SpatialSettings s;
    s.minDistance = 2.f;
    s.maxDistance = 10.f;
    s.rolloff = c.rolloff;
    EXPECT_NEAR(distanceAttenuation(s, c.distance), c.expected, 1e-5f)
        << "rolloff " << static_cast<int>(c.rolloff) << " at " << c.distance;
  }
}

TEST(SpatialTest, CustomCurveInterpolatesBetweenKeysAndIsFlatOutside) {
  RolloffCurve curve;
  // A key is a distance as a fraction of the maximum, then a gain. 0.35 lies midway between the
  // first two keys, giving (1 + 0.4) / 2 = 0.7.
  const std::array<RolloffKey, 3> keys{{{0.2f, 1.f}, {0.5f, 0.4f}, {0.8f, 0.1f}}};
  ASSERT_TRUE(curve.set(keys));
  EXPECT_FLOAT_EQ(curve.evaluate(0.f), 1.f);
  EXPECT_FLOAT_EQ(curve.evaluate(0.35f), 0.7f);
  EXPECT_FLOAT_EQ(curve.evaluate(0.65f), 0.25f);
  EXPECT_FLOAT_EQ(curve.evaluate(1.f), 0.1f);
  // A vertical step (two keys at one distance) must not divide by zero.
  const std::array<RolloffKey, 2> step{{{0.5f, 1.f}, {0.5f, 0.f}}};
  ASSERT_TRUE(curve.set(step));
  EXPECT_FLOAT_EQ(curve.evaluate(0.4f), 1.f);
  EXPECT_FLOAT_EQ(curve.evaluate(0.6f), 0.f);
}

TEST(SpatialTest, MalformedCurvesAreRefusedAndTheOldCurveKept) {
  const std::array<RolloffKey, 2> descending{{{0.6f, 1.f}, {0.3f, 0.f}}};
  const std::array<RolloffKey, 1> outOfRange{{{1.5f, 0.5f}}};
  const std::array<RolloffKey, 1> loud{{{0.5f, 2.f}}};
  // The keys are all zero, and equal distances are allowed, so the count alone makes this one
  // malformed.
  const std::array<RolloffKey, RolloffCurve::kMaxKeys + 1> tooMany{};
  const std::span<const RolloffKey> bad[] = {descending, outOfRange, loud, tooMany, {}};
  for (std::span<const RolloffKey> keys : bad) {
    // One capture per curve, so each refusal must log exactly one error of its own.
    LogCapture log;
    RolloffCurve curve;
    EXPECT_FALSE(curve.set(keys));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_FLOAT_EQ(curve.evaluate(0.5f), 0.5f) << "default line replaced";
  }
}

TEST(SpatialTest, BlendZeroIsCentredAtTheListener) {
  SpatialSettings s;
  s.position = {100.f, 0.f, 0.f};
  s.blend = 0.f;
  const SpatialMix mix = computeSpatialMix(ListenerPose{}, s);
  EXPECT_FLOAT_EQ(mix.gain, 1.f);
  // A zero direction stands for a source at the listener's own place, which favours no side.
  EXPECT_EQ(mix.direction, glm::vec3(0.f));
}

TEST(SpatialTest, FullBlendPointsAtTheSourceInListenerSpace) {
  SpatialSettings s;
  s.blend = 1.f;
  s.rolloff = AudioRolloff::Linear;
  s.minDistance = 1.f;
  s.maxDistance = 9.f;
  s.position = {5.f, 0.f, 0.f};

  // The identity listener faces +z with +x on its right, as Transform has it.
  const SpatialMix mix = computeSpatialMix(ListenerPose{}, s);
  EXPECT_NEAR(mix.gain, 0.5f, 1e-5f);
  EXPECT_NEAR(mix.direction.x, 1.f, 1e-5f);
  s.position = {0.f, 3.f, 4.f};  // up and ahead
  // (0, 3, 4) has length 5, so the unit direction is (0, 0.6, 0.8), with z negated because ahead
  // is -z in the result.
  EXPECT_NEAR(computeSpatialMix(ListenerPose{}, s).direction.y, 0.6f, 1e-5f);
  EXPECT_NEAR(computeSpatialMix(ListenerPose{}, s).direction.z, -0.8f, 1e-5f);
  s.position = {5.f, 0.f, 0.f};

  // Turned to face +x, the same source is straight ahead; moved past it, it is behind.
  ListenerPose facing;
  // A quarter turn about y takes the facing direction from +z to +x.
  facing.rotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f));
  EXPECT_NEAR(computeSpatialMix(facing, s).direction.z, -1.f, 1e-5f);
  facing.position = {10.f, 0.f, 0.f};
  EXPECT_NEAR(computeSpatialMix(facing, s).direction.z, 1.f, 1e-5f);
}

TEST(SpatialTest, PartialBlendPansAndAttenuatesPartway) {
  SpatialSettings s;
  s.rolloff = AudioRolloff::Linear;
  s.minDistance = 1.f;
  s.maxDistance = 9.f;
  s.position = {5.f, 0.f, 0.f};  // attenuation 0.5
  s.blend = 0.5f;
  const SpatialMix half = computeSpatialMix(ListenerPose{}, s);
  // The blend goes halfway from 1 to the attenuation: 1 + 0.5 * (0.5 - 1) = 0.75.
  EXPECT_NEAR(half.gain, 0.75f, 1e-5f);
  EXPECT_NEAR(glm::length(half.direction), 1.f, 1e-5f);
  EXPECT_GT(half.direction.x, 0.1f);
  EXPECT_LT(half.direction.x, 0.99f);

  // Straight behind at 0.5 cancels against "ahead"; it must still give a unit direction.
  s.position = {0.f, 0.f, -5.f};
  EXPECT_NEAR(glm::length(computeSpatialMix(ListenerPose{}, s).direction), 1.f, 1e-5f);
}

}  // namespace
}  // namespace engine
