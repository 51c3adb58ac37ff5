/*
 * Checks what a voice sounds like by rendering the device's mixed output into memory and measuring
 * its RMS level. Playback advances by the time passed to render(), so each render both produces
 * samples and moves the clips on. Tests change the voice, render a short stretch to let gain
 * changes settle where needed, then measure. A channel argument of 0 is left, 1 is right and -1
 * takes both together; the next argument is the first frame measured. The spatial fixture builds
 * on the plain one with a looping tone, whose pan and distance the tests vary.
 */
#include "engine/audio/AudioVoice.h"

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::kSilence;
using test::render;

// Rendered output of a real OpenAL mixer, pulled by hand: what a player would hear.
class AudioVoiceLoopbackTest : public ::testing::Test {
 protected:
  // The device may open in another mode than the one asked for, in which case the test body is
  // skipped and tone_ stays null.
  void SetUp() override {
    if (device_.mode() != AudioMode::Loopback) GTEST_SKIP() << "ALC_SOFT_loopback is unavailable";
    tone_ = test::toneClip(1.0);
  }

  AudioDevice device_ = AudioDevice::open({.mode = AudioMode::Loopback});
  std::shared_ptr<AudioClip> tone_;
  AudioVoice voice_{device_};
};

TEST_F(AudioVoiceLoopbackTest, PlayedClipSoundsAndStopSilences) {
  EXPECT_LT(render(device_, 0.05).rms(), kSilence);
  voice_.setClip(tone_);
  voice_.play();
  EXPECT_GT(render(device_, 0.1).rms(), 0.05);
  EXPECT_TRUE(voice_.isPlaying());
  voice_.stop();
  EXPECT_FALSE(voice_.isPlaying());
  EXPECT_LT(render(device_, 0.1).rms(-1, 64), kSilence);  // allow the mixer's short fade
}

TEST_F(AudioVoiceLoopbackTest, ClipEndsByItselfUnlessLooping) {
  auto shortTone = test::toneClip(0.05);
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    voice_.setClip(shortTone);
    voice_.setLoop(loop);
    voice_.play();
    // Ten times the clip's length, so the frames at the end can hold sound just when the clip
    // loops.
    const auto out = render(device_, 0.5);
    EXPECT_GT(out.rms(-1, 0, 2000), 0.05);
    const double tail = out.rms(-1, out.frames() - 4000);
    if (loop) {
      EXPECT_GT(tail, 0.05);
      EXPECT_TRUE(voice_.isPlaying());
    } else {
      EXPECT_LT(tail, kSilence);
      EXPECT_FALSE(voice_.isPlaying());
    }
    // Leaves the voice idle, so the looping pass does not begin with sound from the one before.
    voice_.stop();
  }
}

TEST_F(AudioVoiceLoopbackTest, VolumeScalesTheOutput) {
  voice_.setClip(tone_);
  voice_.play();
  const double full = render(device_, 0.1).rms();
  voice_.setVolume(0.5f);
  render(device_, 0.02);  // gain changes are smoothed over a few milliseconds
  // RMS is proportional to gain, so half the volume gives half the level, here within 2 % of the
  // full one.
  EXPECT_NEAR(render(device_, 0.1).rms(), full * 0.5, full * 0.02);
  voice_.setVolume(0.f);
  render(device_, 0.02);
  EXPECT_LT(render(device_, 0.1).rms(), kSilence);
  EXPECT_TRUE(voice_.isPlaying());  // silent, not stopped
}

TEST_F(AudioVoiceLoopbackTest, PauseIsSilentAndResumeContinuesWhereItWas) {
  voice_.setClip(tone_);
  voice_.play();
  render(device_, 0.3);
  voice_.pause();
  const double pausedAt = voice_.time();
  EXPECT_NEAR(pausedAt, 0.3, 0.03);
  EXPECT_LT(render(device_, 0.2).rms(-1, 64), kSilence);
  // While paused the position must not move at all, hence the tight tolerance; the looser 0.03 s
  // is for positions reached by rendering.
  EXPECT_NEAR(voice_.time(), pausedAt, 1e-6);
  EXPECT_TRUE(voice_.isPaused());
  voice_.resume();
  EXPECT_GT(render(device_, 0.1).rms(), 0.05);
  EXPECT_NEAR(voice_.time(), pausedAt + 0.1, 0.03);
}

TEST_F(AudioVoiceLoopbackTest, OneShotsOverlapOnOneVoice) {
  voice_.playOneShot(tone_);
  const double single = render(device_, 0.1).rms();
  voice_.stop();
  // Lets the stopped tone fade out, so that it does not add to the next measurement.
  render(device_, 0.02);

  // Started together, two copies of one tone add up in phase: twice the level.
  voice_.playOneShot(tone_);
  voice_.playOneShot(tone_);
  EXPECT_EQ(voice_.activeOneShots(), 2);
  // Uncorrelated sounds would add up to about 1.41 times the level; reaching 2 shows that both
  // copies began on the same sample.
  EXPECT_NEAR(render(device_, 0.1).rms(), 2.0 * single, 0.1 * single);

  // A later, shorter one-shot ends while the first goes on.
  voice_.stop();
  voice_.playOneShot(tone_);
  render(device_, 0.2);
  voice_.playOneShot(test::toneClip(0.1));
  // The 0.1 s one-shot started at 0.2 s and is over by 0.3 s; the 1 s tone is now at 0.4 s and
  // carries on alone.
  render(device_, 0.2);
  device_.update();
  EXPECT_EQ(voice_.activeOneShots(), 1);
  EXPECT_NEAR(render(device_, 0.1).rms(), single, 0.05 * single);
}

// Pause and resume act on the main clip and the one-shots together: silence needs both held, and
// the level afterwards must pass the same threshold as before.
TEST_F(AudioVoiceLoopbackTest, OneShotsPlayBesideTheMainClip) {
  voice_.setClip(tone_);
  voice_.play();
  voice_.playOneShot(tone_);
  EXPECT_GT(render(device_, 0.1).rms(), 0.15);
  voice_.pause();
  EXPECT_LT(render(device_, 0.1).rms(-1, 64), kSilence);
  voice_.resume();
  EXPECT_GT(render(device_, 0.1).rms(), 0.15);
}

TEST_F(AudioVoiceLoopbackTest, PitchShortensTheClip) {
  auto clip = test::toneClip(0.4);
  voice_.setClip(clip);
  voice_.setPitch(2.f);
  voice_.play();
  const auto out = render(device_, 0.3);
  // 0.4 s of clip at double speed ends after 0.2 s. The checks stay 500 frames away on either
  // side, so the exact frame of the end does not matter.
  const size_t end = static_cast<size_t>(0.2 * device_.sampleRate());
  EXPECT_GT(out.rms(-1, 0, end - 500), 0.05);
  EXPECT_LT(out.rms(-1, end + 500), kSilence);
  EXPECT_FALSE(voice_.isPlaying());
}

TEST_F(AudioVoiceLoopbackTest, StereoClipPlays) {
  auto stereo = test::toneClip(0.5, 440.0, 0.25, 2);
  voice_.setClip(stereo);
  voice_.play();
  const auto out = render(device_, 0.1);
  EXPECT_GT(out.rms(0), 0.05);
  EXPECT_GT(out.rms(1), 0.05);
}

// The gain is set on the device, not on the voice, and must reach a clip that is already playing.
TEST_F(AudioVoiceLoopbackTest, MasterVolumeZeroSilencesEverything) {
  voice_.setClip(tone_);
  voice_.play();
  device_.setMasterVolume(0.f);
  render(device_, 0.02);
  EXPECT_LT(render(device_, 0.1).rms(), kSilence);
}

// Listener at the origin facing +z: +x is to the right.
class AudioVoiceSpatialTest : public AudioVoiceLoopbackTest {
 protected:
  void SetUp() override {
    AudioVoiceLoopbackTest::SetUp();
    // The skip in the base SetUp() returns from that function alone; without this check the set-up
    // would go on with a null tone_.
    if (IsSkipped()) return;
    voice_.setClip(tone_);
    // Looping keeps the tone going however many times a test calls settle(), which uses up 0.13 s
    // of it each time.
    voice_.setLoop(true);
    voice_.setRolloff(AudioRolloff::Linear);
    voice_.setDistances(1.f, 10.f);
    voice_.play();
  }
  // Throws away the first 0.03 s, in which gain and pan still glide to their new values, and
  // returns the steady 0.1 s after it.
  test::Rendered settle() {
    render(device_, 0.03);
    return render(device_, 0.1);
  }
};

TEST_F(AudioVoiceSpatialTest, FullBlendPansTowardTheSource) {
  voice_.setSpatialBlend(1.f);
  // Nearer than the minimum distance of 1, so the level is not attenuated and the test sees
  // panning alone.
  voice_.setPosition({0.5f, 0.f, 0.f});
  const auto right = settle();
  EXPECT_GT(right.rms(1), 0.05);
  EXPECT_LT(right.rms(0), right.rms(1) * 0.1);

  voice_.setPosition({-0.5f, 0.f, 0.f});
  const auto left = settle();
  EXPECT_LT(left.rms(1), left.rms(0) * 0.1);
}

TEST_F(AudioVoiceSpatialTest, BlendZeroIsCentredWhereverTheSourceIs) {
  const double centred = settle().rms();
  // Five times the maximum distance: with full blend and linear roll-off this would be silent. The
  // blend is left at its default here.
  voice_.setPosition({50.f, 0.f, 0.f});
  const auto out = settle();
  EXPECT_NEAR(out.rms(0), out.rms(1), 1e-3);
  EXPECT_NEAR(out.rms(), centred, 1e-3);
}

TEST_F(AudioVoiceSpatialTest, DistanceAttenuatesUpToSilenceAtMaxDistanceForLinear) {
  voice_.setSpatialBlend(1.f);
  voice_.setPosition({0.f, 0.f, 1.f});  // ahead, at min distance: full level, centred
  const double near = settle().rms();
  voice_.setPosition({0.f, 0.f, 5.5f});  // halfway through the roll-off
  // (10 - 5.5) / (10 - 1) = 0.5 of the full level.
  EXPECT_NEAR(settle().rms(), near * 0.5, near * 0.03);
  voice_.setPosition({0.f, 0.f, 12.f});
  EXPECT_LT(settle().rms(), kSilence);

  voice_.setRolloff(AudioRolloff::Logarithmic);  // held at min/max = 0.1 beyond max distance
  EXPECT_NEAR(settle().rms(), near * 0.1, near * 0.01);
}

// The source stays 3 units from the listener or straight beside it throughout, inside the linear
// range of 1 to 10, so the tests compare channels at an audible level.
TEST_F(AudioVoiceSpatialTest, VoicesFollowTheListenerOnUpdate) {
  voice_.setSpatialBlend(1.f);
  voice_.setPosition({0.f, 0.f, 3.f});
  const auto ahead = settle();
  EXPECT_NEAR(ahead.rms(0), ahead.rms(1), 1e-3);

  // Stepping 3 to the right puts the source on the left, once the frame's update has run.
  ListenerPose moved;
  moved.position = {3.f, 0.f, 3.f};
  ASSERT_TRUE(device_.setListener(moved));
  device_.update();
  const auto after = settle();
  EXPECT_GT(after.rms(0), 0.05);
  EXPECT_LT(after.rms(1), after.rms(0) * 0.1);

  // Turned round (facing -z), the source that was on the left is on the right.
  moved.rotation = glm::angleAxis(glm::radians(180.f), glm::vec3(0.f, 1.f, 0.f));
  ASSERT_TRUE(device_.setListener(moved));
  device_.update();
  const auto turned = settle();
  EXPECT_LT(turned.rms(0), turned.rms(1) * 0.1);
}

TEST_F(AudioVoiceSpatialTest, OneShotsTakeTheVoicePlacement) {
  // Ends the looping main clip, so that what is measured comes from the one-shot.
  voice_.stop();
  voice_.setSpatialBlend(1.f);
  voice_.setPosition({2.f, 0.f, 0.f});
  voice_.playOneShot(tone_);
  const auto out = settle();
  EXPECT_GT(out.rms(1), 0.05);
  EXPECT_LT(out.rms(0), out.rms(1) * 0.1);
}

}  // namespace
}  // namespace engine
