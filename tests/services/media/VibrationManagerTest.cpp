/*
 * Checks vibration requests by the rumble calls the fixture records. Tests ask the manager
 * directly or through GameFeedback, run frames where time matters, and compare the recorded calls
 * with the engine's own pulse table, so the expected strengths are not repeated here. Whether a
 * request gets that far depends on two switches and on a guard kept per kind and key.
 */
#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "engine/sdk/haptics/HapticPatterns.h"
#include "services/media/GameFeedback.h"

namespace snipdrop::test {
namespace {

using VibrationManagerTest = MediaFixture;

const engine::HapticPulse& firstPulse(engine::HapticKind kind) { return engine::hapticPattern(kind).pulses[0]; }

// The exact comparison holds only if the pulse arrives unscaled, with the very values of the
// pattern.
bool isPulse(const RumbleCall& call, engine::HapticKind kind) {
  const engine::HapticPulse& p = firstPulse(kind);
  return call.low == p.low && call.high == p.high && call.ms == p.ms;
}

TEST_F(VibrationManagerTest, TheGuardIsPerKindAndKey) {
  build();
  vibration->LightImpact();
  frames(1, 0.01);
  vibration->LightImpact();  // 0.01 s later, same kind and key
  EXPECT_EQ(rumbles.size(), 1u);
  vibration->LightImpact(0.03f, "a");
  vibration->LightImpact(0.03f, "b");
  EXPECT_EQ(rumbles.size(), 3u) << "other keys have their own guard";
  vibration->HeavyImpact();
  EXPECT_EQ(rumbles.size(), 4u) << "other kinds too";
  EXPECT_TRUE(isPulse(rumbles.back(), engine::HapticKind::HeavyImpact));
  // A guard's name is the kind, a dash and the key, so an empty key leaves the dash at the end.
  EXPECT_EQ(vibration->guards().count("LightImpact-"), 1u);
  EXPECT_EQ(vibration->guards().count("LightImpact-a"), 1u);

  frames(1, 0.05);
  vibration->LightImpact();
  EXPECT_EQ(rumbles.size(), 5u) << "past the guard";
  vibration->Selection(0.f);
  vibration->Selection(0.f);
  EXPECT_EQ(rumbles.size(), 7u) << "a delta of 0 vibrates on every call";
}

TEST_F(VibrationManagerTest, SmartImpactGradesByStrictThresholds) {
  build();
  // The values sit on both sides of each limit: 0.33 is still light and 0.66 still medium, as only
  // a larger impact moves up a grade.
  const struct {
    float impact;
    engine::HapticKind kind;
  } cases[] = {{0.f, engine::HapticKind::LightImpact},  {0.33f, engine::HapticKind::LightImpact},
               {0.34f, engine::HapticKind::MediumImpact}, {0.66f, engine::HapticKind::MediumImpact},
               {0.67f, engine::HapticKind::HeavyImpact},  {1.f, engine::HapticKind::HeavyImpact}};
  for (const auto& c : cases) {
    rumbles.clear();
    // No time passes between cases and neighbours share a kind, so without the delta of 0 the
    // guard would drop the second of each pair.
    vibration->SmartImpact(c.impact, 0.f);
    ASSERT_EQ(rumbles.size(), 1u) << c.impact;
    EXPECT_TRUE(isPulse(rumbles[0], c.kind)) << c.impact << " -> " << engine::hapticKindName(c.kind);
  }
}

TEST_F(VibrationManagerTest, EitherSwitchOffDropsRequestsWithoutTouchingTheGuards) {
  build({.vibration = false});
  vibration->HeavyImpact();
  EXPECT_TRUE(rumbles.empty());
  EXPECT_TRUE(vibration->guards().empty());

  build();
  data->SetVibration(false);
  vibration->Success();
  vibration->SmartImpact(0.9f);
  EXPECT_TRUE(rumbles.empty());
  EXPECT_TRUE(vibration->guards().empty());
  data->SetVibration(true);  // read at every request
  // This plays with no frame run since the refused request, which shows that a refusal starts no
  // guard.
  vibration->Success();
  EXPECT_EQ(rumbles.size(), 1u);
}

TEST_F(VibrationManagerTest, MultiPulsePatternsPlayOutOverFramesOnRealTime) {
  build();
  vibration->Failure();
  EXPECT_EQ(rumbles.size(), 1u) << "the first pulse at once";
  world->time().timeScale = 0.f;  // patterns run on real time, also while the game is frozen
  // Thirty frames of 1/60 s give the pattern half a second of real time to send its other two
  // pulses.
  frames(30, 1.0 / 60.0);
  ASSERT_EQ(rumbles.size(), 3u);
  EXPECT_EQ(rumbles[2].ms, engine::hapticPattern(engine::HapticKind::Failure).pulses[2].ms);
  EXPECT_FALSE(haptics->busy());
}

TEST_F(VibrationManagerTest, NoControllerMeansNothingPlaysAndNothingComplains) {
  controllerAttached = false;
  build();
  vibration->HeavyImpact();
  EXPECT_TRUE(rumbles.empty());
  EXPECT_EQ(haptics->played(), 0);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

TEST_F(VibrationManagerTest, TheCutIsALightImpactAndADeathAHeavyOne) {
  build();
  GameFeedback::Play(GameCue::Cut);
  GameFeedback::Play(GameCue::Switch);
  GameFeedback::Play(GameCue::Death);
  // Three cues give two rumbles: the switch cue does not vibrate.
  ASSERT_EQ(rumbles.size(), 2u);
  EXPECT_TRUE(isPulse(rumbles[0], engine::HapticKind::LightImpact));
  EXPECT_TRUE(isPulse(rumbles[1], engine::HapticKind::HeavyImpact));
}

}  // namespace
}  // namespace snipdrop::test
