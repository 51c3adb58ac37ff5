/*
 * Checks a voice's playback state without any sound: position, end of clip, pause, looping and
 * one-shots follow a clock that stands still until a test moves it. A test starts something on the
 * fixture's voice, steps now_ with advance() and reads the state back, so nothing waits in real
 * time. Ends are often pinned from both sides, at 0.99 s and 1.01 s of a 1 s clip. The queries
 * notice an end from the clock alone; device update() is needed just to release finished one-shot
 * clips.
 */
#include "engine/audio/AudioVoice.h"

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The silent device follows clip durations on the caller's clock, which the tests step by hand.
class AudioVoiceHeadlessTest : public ::testing::Test {
 protected:
  // Declared before device_, whose clock lambda reads it through this; voice_ comes last so that
  // it is destroyed before the device it refers to.
  double now_ = 100.0;
  AudioDevice device_ = AudioDevice::open({.mode = AudioMode::None, .clock = [this] { return now_; }});
  std::shared_ptr<AudioClip> second_ = test::toneClip(1.0);
  AudioVoice voice_{device_};

  void advance(double seconds) { now_ += seconds; }
};

// 0.4 + 0.59 = 0.99 s is still inside the clip, 1.01 s is past it. After the end time() goes back
// to 0 rather than staying at the clip's length.
TEST_F(AudioVoiceHeadlessTest, PlaysForTheClipDuration) {
  ASSERT_EQ(device_.mode(), AudioMode::None);
  voice_.setClip(second_);
  EXPECT_FALSE(voice_.isPlaying());
  voice_.play();
  EXPECT_TRUE(voice_.isPlaying());
  advance(0.4);
  EXPECT_NEAR(voice_.time(), 0.4, 1e-9);
  advance(0.59);
  EXPECT_TRUE(voice_.isPlaying());
  advance(0.02);
  EXPECT_FALSE(voice_.isPlaying());
  EXPECT_EQ(voice_.time(), 0.0);
}

// A pitch change must keep the position reached so far: 0.25 s at pitch 2 is 0.5 s of clip, and
// the remaining 0.5 s at pitch 0.5 lasts 1 s.
TEST_F(AudioVoiceHeadlessTest, PitchScalesTheDurationAlsoMidway) {
  voice_.setClip(second_);
  voice_.setPitch(2.f);
  voice_.play();
  advance(0.25);  // half the clip at double speed
  EXPECT_NEAR(voice_.time(), 0.5, 1e-9);
  voice_.setPitch(0.5f);  // the other half now takes a second
  advance(0.99);
  EXPECT_TRUE(voice_.isPlaying());
  advance(0.02);
  EXPECT_FALSE(voice_.isPlaying());
}

TEST_F(AudioVoiceHeadlessTest, PauseFreezesAndResumeContinues) {
  voice_.setClip(second_);
  voice_.play();
  advance(0.3);
  voice_.pause();
  EXPECT_FALSE(voice_.isPlaying());
  EXPECT_TRUE(voice_.isPaused());
  // Far longer than the clip, so a pause that let the clock run on would have ended it.
  advance(50.0);
  EXPECT_TRUE(voice_.isPaused());
  EXPECT_NEAR(voice_.time(), 0.3, 1e-9);
  voice_.resume();
  EXPECT_TRUE(voice_.isPlaying());
  advance(0.69);
  EXPECT_TRUE(voice_.isPlaying());
  advance(0.02);
  EXPECT_FALSE(voice_.isPlaying());
  EXPECT_FALSE(voice_.isPaused());
}

// Neither call may start or hold anything: resume() needs a paused voice, and by the time of
// pause() the 1 s clip ended a second ago.
TEST_F(AudioVoiceHeadlessTest, ResumeWithoutPauseAndPauseAfterTheEndDoNothing) {
  voice_.setClip(second_);
  voice_.resume();
  EXPECT_FALSE(voice_.isPlaying());
  voice_.play();
  advance(2.0);
  voice_.pause();
  EXPECT_FALSE(voice_.isPaused());
  voice_.resume();
  EXPECT_FALSE(voice_.isPlaying());
}

TEST_F(AudioVoiceHeadlessTest, PlayRestartsEvenWhenPaused) {
  voice_.setClip(second_);
  voice_.play();
  advance(0.6);
  voice_.pause();
  voice_.play();
  EXPECT_TRUE(voice_.isPlaying());
  EXPECT_NEAR(voice_.time(), 0.0, 1e-9);
  // Had play() resumed from 0.6 s instead of restarting, 0.6 + 0.9 = 1.5 s would be past the end.
  advance(0.9);
  EXPECT_TRUE(voice_.isPlaying());
}

TEST_F(AudioVoiceHeadlessTest, LoopPlaysOnAndEndsAtTheEndOfThePassOnceCleared) {
  voice_.setClip(second_);
  voice_.setLoop(true);
  voice_.play();
  // Ten whole passes plus 0.25 s; time() is the position within the current pass.
  advance(10.25);
  EXPECT_TRUE(voice_.isPlaying());
  EXPECT_NEAR(voice_.time(), 0.25, 1e-9);
  // Clearing the loop lets the current pass finish: 0.25 + 0.7 = 0.95 s still plays, 1.05 s does
  // not.
  voice_.setLoop(false);
  advance(0.7);
  EXPECT_TRUE(voice_.isPlaying());
  advance(0.1);
  EXPECT_FALSE(voice_.isPlaying());
}

TEST_F(AudioVoiceHeadlessTest, StopAndNewClipSilenceTheMainClip) {
  voice_.setClip(second_);
  voice_.play();
  voice_.stop();
  EXPECT_FALSE(voice_.isPlaying());
  voice_.play();
  voice_.setClip(test::toneClip(2.0));
  EXPECT_FALSE(voice_.isPlaying());

  // Capturing starts here, so the one warning counted comes from the calls with a null clip.
  LogCapture log;
  voice_.setClip(nullptr);
  voice_.play();
  EXPECT_FALSE(voice_.isPlaying());
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST_F(AudioVoiceHeadlessTest, OneShotsOverlapAndAreRecycled) {
  auto shortClip = test::toneClip(0.25);
  voice_.playOneShot(second_);
  advance(0.1);
  voice_.playOneShot(shortClip);
  EXPECT_EQ(voice_.activeOneShots(), 2);
  // At 0.4 s the short clip, begun at 0.1 s, ended at 0.35 s, while the first one-shot runs until
  // 1.0 s.
  advance(0.3);
  EXPECT_EQ(voice_.activeOneShots(), 1);
  EXPECT_TRUE(voice_.isPlaying());

  // Recycling releases the finished clip; its source takes the next one-shot.
  const long before = shortClip.use_count();
  device_.update();
  EXPECT_EQ(shortClip.use_count(), before - 1);
  voice_.playOneShot(shortClip);
  EXPECT_EQ(voice_.activeOneShots(), 2);
  advance(1.0);
  EXPECT_FALSE(voice_.isPlaying());
}

TEST_F(AudioVoiceHeadlessTest, FullPoolCutsOffTheOldestOneShot) {
  AudioVoice small(device_, 2);
  auto a = test::toneClip(1.0);
  auto b = test::toneClip(3.0);
  auto c = test::toneClip(5.0);
  small.playOneShot(a);
  advance(0.1);
  small.playOneShot(b);
  advance(0.1);
  small.playOneShot(c);  // a is the oldest
  EXPECT_EQ(small.activeOneShots(), 2);
  // One reference means that just the test's own pointer is left: cutting a one-shot off drops its
  // clip at once, without an update().
  EXPECT_EQ(a.use_count(), 1);
  advance(3.0);  // b (started at 0.1) has ended now, c has not
  EXPECT_EQ(small.activeOneShots(), 1);
  EXPECT_TRUE(small.isPlaying());
}

// The pause must hold the one-shot at 0.4 * 2 = 0.8 s of its clip; without that, the 5 s wait
// would end it.
TEST_F(AudioVoiceHeadlessTest, OneShotsFollowPitchPauseAndStop) {
  voice_.setClip(second_);
  voice_.setLoop(true);
  voice_.play();
  voice_.playOneShot(second_);
  voice_.setPitch(2.f);
  advance(0.4);
  voice_.pause();
  EXPECT_EQ(voice_.activeOneShots(), 1);
  EXPECT_TRUE(voice_.isPaused());
  advance(5.0);
  voice_.resume();
  advance(0.09);
  EXPECT_EQ(voice_.activeOneShots(), 1);  // 0.98 s of its 1 s at double speed
  advance(0.02);
  EXPECT_EQ(voice_.activeOneShots(), 0);
  EXPECT_TRUE(voice_.isPlaying());  // the looping main clip
  voice_.playOneShot(second_);
  voice_.stop();
  EXPECT_FALSE(voice_.isPlaying());
  EXPECT_EQ(voice_.activeOneShots(), 0);
}

// Finite values out of range are moved to the nearest limit. Non-finite values, a minimum distance
// above the maximum and a negative maximum are refused with one warning each, and the previous
// value stays.
TEST_F(AudioVoiceHeadlessTest, OutOfRangeSettingsAreClampedOrIgnored) {
  voice_.setVolume(3.f);
  EXPECT_EQ(voice_.volume(), 1.f);
  voice_.setPitch(-1.f);
  EXPECT_EQ(voice_.pitch(), AudioVoice::kMinPitch);
  voice_.setSpatialBlend(7.f);
  EXPECT_EQ(voice_.spatialBlend(), 1.f);

  LogCapture log;
  voice_.setVolume(std::numeric_limits<float>::quiet_NaN());
  voice_.setPosition({std::numeric_limits<float>::infinity(), 0.f, 0.f});
  voice_.setDistances(5.f, 2.f);
  voice_.setMaxDistance(-1.f);
  EXPECT_EQ(log.count(LogLevel::Warning), 4u);
  EXPECT_EQ(voice_.volume(), 1.f);
  EXPECT_EQ(voice_.position(), glm::vec3(0.f));
  EXPECT_EQ(voice_.minDistance(), 1.f);
  EXPECT_EQ(voice_.maxDistance(), 500.f);
}

}  // namespace
}  // namespace engine
