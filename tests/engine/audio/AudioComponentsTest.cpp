/*
 * Drives AudioSource and AudioListener through a World, frame by frame. The first fixture uses the
 * silent device, where playback is only a matter of elapsed time, to check playing state, clip
 * endings and warnings. The second opens a loopback device and measures the rendered level of each
 * channel to tell where a source is heard. Object positions reach the device during a world frame,
 * so a frame has to run between moving something and checking the result.
 */
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A headless world: the silent device runs on the world's real time.
class AudioComponentsTest : public ::testing::Test {
 protected:
  // Must stay declared before the audio system, because members are initialised in order and the
  // next one is created through this world.
  World world_;
  AudioSystem& audio_ = world_.addSystem<AudioSystem>(AudioDeviceSettings{.mode = AudioMode::None});
  std::shared_ptr<AudioClip> half_ = test::toneClip(0.5);

  // Configures the source while its object is still detached, then attaches it. Attaching wakes
  // the source, so by then the clip and the play-on-awake choice are already in place; a source
  // that plays on awake is playing when this returns.
  AudioSource& sourceOn(const char* name, bool playOnAwake = true) {
    GameObject& object = world_.createDetached(name);
    AudioSource& source = object.addComponent<AudioSource>();
    source.setClip(half_);
    source.setPlayOnAwake(playOnAwake);
    world_.attach(object, nullptr);
    return source;
  }
  void run(double seconds) {
    // The small margin absorbs rounding in the summed time. run(0.45) should make 27 frames, but a
    // sum just under 0.45 would otherwise let a 28th through.
    for (double t = 0.0; t < seconds - 1e-9; t += kFrame) world_.runFrame(kFrame);
  }
};

TEST_F(AudioComponentsTest, PlayOnAwakePlaysOnEnableAndDisablingStops) {
  AudioSource& source = sourceOn("Music");
  EXPECT_TRUE(source.isPlaying());
  source.gameObject().setActive(false);
  EXPECT_FALSE(source.isPlaying());
  source.gameObject().setActive(true);
  EXPECT_TRUE(source.isPlaying());
  source.setEnabled(false);
  EXPECT_FALSE(source.isPlaying());

  AudioSource& quiet = sourceOn("Quiet", false);
  EXPECT_FALSE(quiet.isPlaying());
}

TEST_F(AudioComponentsTest, ClipsEndOnRealTimeEvenWhenGameTimeStands) {
  AudioSource& source = sourceOn("Effect");
  // With game time stopped, 27 frames still bring the 0.5 s clip to 0.45 s, and six more to 0.55
  // s, past its end.
  world_.time().timeScale = 0.f;
  run(0.45);
  EXPECT_TRUE(source.isPlaying());
  run(0.1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioComponentsTest, PlayingADisabledSourceWarnsAndDoesNothing) {
  AudioSource& source = sourceOn("Effect", false);
  source.setEnabled(false);
  LogCapture log;
  source.play();
  source.playOneShot(half_);
  EXPECT_FALSE(source.isPlaying());
  // One warning for play and one for playOneShot, each call being refused on its own.
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.contains("'Effect'"));
}

// Two one-shots overlap rather than queue. They play 0.2 s, stand still through the 2 s pause,
// reach 0.45 s and are over by 0.55 s; played one after the other they would last 1 s.
TEST_F(AudioComponentsTest, PauseUnPauseAndOneShots) {
  AudioSource& source = sourceOn("Effects", false);
  source.playOneShot(half_);
  source.playOneShot(half_);
  run(0.2);
  source.pause();
  EXPECT_FALSE(source.isPlaying());
  run(2.0);
  source.unPause();
  EXPECT_TRUE(source.isPlaying());
  run(0.25);
  EXPECT_TRUE(source.isPlaying());
  run(0.1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioComponentsTest, DestroyingAPlayingSourceIsSafe) {
  AudioSource& source = sourceOn("Doomed");
  source.setLoop(true);
  source.playOneShot(half_);
  world_.destroy(source.gameObject());
  // Two frames are about 0.03 s, far less than the 0.5 s clip, and the main sound loops. The clip
  // can therefore only be released by the destruction, not by playback running out. The one
  // remaining reference is the fixture's own.
  run(kFrame * 2);
  EXPECT_EQ(half_.use_count(), 1);  // its voice let go of the clip
}

TEST_F(AudioComponentsTest, WorldWithoutAudioSystemPlaysSilentlyWithOneWarning) {
  World bare;
  GameObject& object = bare.createObject("Lonely");
  // Capturing starts before the component is added, so the count covers its whole life: the second
  // play must not repeat the warning. The 40 frames below are 0.67 s, enough for the clip to end
  // even without a system.
  LogCapture log;
  AudioSource& source = object.addComponent<AudioSource>();
  source.setClip(half_);
  source.play();
  EXPECT_TRUE(source.isPlaying());
  source.play();
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("no AudioSystem"));
  for (int i = 0; i < 40; ++i) bare.runFrame(kFrame);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioComponentsTest, TheFirstListenerIsInChargeUntilDisabled) {
  GameObject& first = world_.createObject("Camera");
  GameObject& second = world_.createObject("Spare");
  first.transform().setPosition({1.f, 0.f, 0.f});
  second.transform().setPosition({2.f, 0.f, 0.f});
  AudioListener& a = first.addComponent<AudioListener>();
  // Capturing starts after the first listener exists, so the single warning comes from adding the
  // second.
  LogCapture log;
  AudioListener& b = second.addComponent<AudioListener>();
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_EQ(audio_.activeListener(), &a);
  world_.runFrame(kFrame);
  EXPECT_EQ(audio_.device().listener().position.x, 1.f);

  a.setEnabled(false);
  // The change of listener shows at once, but the device receives the new pose only with the next
  // frame.
  EXPECT_EQ(audio_.activeListener(), &b);
  world_.runFrame(kFrame);
  EXPECT_EQ(audio_.device().listener().position.x, 2.f);
}

// The same scene on a loopback device, to hear where things are.
class AudioComponentsLoopbackTest : public ::testing::Test {
 protected:
  // The members are built before SetUp runs, so the device has already opened or fallen back to
  // another mode by now.
  void SetUp() override {
    if (audio_.device().mode() != AudioMode::Loopback) GTEST_SKIP() << "ALC_SOFT_loopback is unavailable";
  }
  // Runs a frame to pass on the scene's state, discards 0.03 s, then measures 0.1 s. That is 44
  // whole cycles of the 440 Hz tone, so the result does not depend on the phase it starts at.
  double level(int channel = -1) {
    world_.runFrame(kFrame);
    test::render(audio_.device(), 0.03);  // let gain and panning changes settle
    return test::render(audio_.device(), 0.1).rms(channel);
  }

  World world_;
  AudioSystem& audio_ = world_.addSystem<AudioSystem>(AudioDeviceSettings{.mode = AudioMode::Loopback});
  std::shared_ptr<AudioClip> tone_ = test::toneClip(1.0);
};

TEST_F(AudioComponentsLoopbackTest, SettingsMadeBeforeWakingApply) {
  GameObject& object = world_.createDetached("Music");
  AudioSource& source = object.addComponent<AudioSource>();
  source.setClip(tone_);
  source.setLoop(true);
  source.setVolume(0.f);
  world_.attach(object, nullptr);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_LT(level(), test::kSilence);
  source.setVolume(1.f);
  const double full = level();
  EXPECT_GT(full, 0.05);
  // Mute silences the output without stopping playback, and unmuting brings the level back. Volume
  // scales amplitude, so 0.5 should halve the RMS.
  source.setMute(true);
  EXPECT_LT(level(), test::kSilence);
  EXPECT_TRUE(source.isPlaying());
  source.setMute(false);
  source.setVolume(0.5f);
  EXPECT_NEAR(level(), full * 0.5, full * 0.03);
}

TEST_F(AudioComponentsLoopbackTest, SourcesFollowTheirObjectsAndTheListenerItsCamera) {
  GameObject& camera = world_.createObject("Camera");
  camera.addComponent<AudioListener>();
  GameObject& mover = world_.createObject("Mover");
  GameObject& holder = world_.createObject("Holder", &mover);
  holder.transform().setLocalPosition({2.f, 0.f, 0.f});
  AudioSource& source = holder.addComponent<AudioSource>();
  source.setSpatialBlend(1.f);
  // Linear rolloff fades to nothing at the maximum distance, which the final silence check relies
  // on.
  source.setRolloff(AudioRolloff::Linear);
  source.setMaxDistance(20.f);
  source.setLoop(true);
  source.setClip(tone_);
  source.play();

  EXPECT_LT(level(0), level(1) * 0.1) << "source on the right";
  // The holder keeps its local offset of 2, so its world x becomes -4 + 2 = -2, left of the camera
  // at the origin. Turning the camera half round puts that same point on its right.
  mover.transform().setPosition({-4.f, 0.f, 0.f});  // the parent moves; the source goes with it
  EXPECT_LT(level(1), level(0) * 0.1) << "source on the left";
  camera.transform().setRotation(glm::angleAxis(glm::radians(180.f), glm::vec3(0.f, 1.f, 0.f)));
  EXPECT_LT(level(0), level(1) * 0.1) << "listener turned round";
  // World x is now -38, well past the maximum distance of 20.
  mover.transform().setPosition({-40.f, 0.f, 0.f});
  EXPECT_LT(level(), test::kSilence) << "beyond max distance";
}

}  // namespace
}  // namespace engine
