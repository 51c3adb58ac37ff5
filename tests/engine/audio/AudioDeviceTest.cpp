/*
 * Checks how AudioDevice opens, falls back, takes a listener pose and ends. A request that cannot
 * be met still gives a usable device in silent mode, with one log line naming the cause. The
 * loopback tests render real output to show that devices do not mix, and the lifetime tests
 * destroy or move a device while voices still refer to it.
 */
#include "engine/audio/AudioDevice.h"

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>

namespace engine {
namespace {

TEST(AudioDeviceTest, MissingOutputFallsBackToSilentWithOneLine) {
  LogCapture log;
  AudioDevice device = AudioDevice::open({.mode = AudioMode::Device, .deviceName = "no such sound card"});
  EXPECT_EQ(device.mode(), AudioMode::None);
  // Counts lines of every level, so any extra message during the fallback fails the test.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("no such sound card"));
  EXPECT_EQ(device.sampleRate(), 0);

  // Still usable: clips load and voices play on the silent timeline.
  auto clip = test::toneClip(0.2);
  AudioVoice voice(device);
  voice.setClip(clip);
  voice.play();
  EXPECT_TRUE(voice.isPlaying());
}

TEST(AudioDeviceTest, LoopbackWithAnUnusableRateFallsBackWithOneLine) {
  LogCapture log;
  AudioDevice device = AudioDevice::open({.mode = AudioMode::Loopback, .sampleRate = 12});
  EXPECT_EQ(device.mode(), AudioMode::None);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("12"));
}

TEST(AudioDeviceTest, RenderingIsLoopbackOnly) {
  AudioDevice none = AudioDevice::open({.mode = AudioMode::None});
  // Filled with a recognisable value, so the check below shows that a refused render leaves the
  // caller's buffer alone.
  std::vector<float> out(64, 7.f);
  EXPECT_FALSE(none.renderLoopback(out));
  EXPECT_EQ(out[0], 7.f);
}

TEST(AudioDeviceTest, DegenerateListenerIsRefused) {
  AudioDevice device = AudioDevice::open({.mode = AudioMode::None});
  ListenerPose good;
  good.position = {1.f, 2.f, 3.f};
  // The constructor takes w first, so this is y = 2 with the rest zero; scaled to unit length, y
  // becomes 1.
  good.rotation = glm::quat(0.f, 0.f, 2.f, 0.f);  // not unit length: normalised
  ASSERT_TRUE(device.setListener(good));
  EXPECT_FLOAT_EQ(device.listener().rotation.y, 1.f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  ListenerPose zero = good;
  zero.rotation = glm::quat(0.f, 0.f, 0.f, 0.f);
  ListenerPose nanRotation = good;
  nanRotation.rotation.x = nan;
  ListenerPose nanPosition = good;
  nanPosition.position.z = nan;
  // A zero quaternion has no direction to normalise, and NaN would spread through later maths.
  // Each is refused with one warning, and the last good pose stays in force.
  for (const ListenerPose& bad : {zero, nanRotation, nanPosition}) {
    LogCapture log;
    EXPECT_FALSE(device.setListener(bad));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_EQ(device.listener().position, good.position);
  }
}

// OpenAL routes calls to one current context; two live devices must not hear each other's voices.
TEST(AudioDeviceTest, TwoLoopbackDevicesStayApart) {
  AudioDevice a = AudioDevice::open({.mode = AudioMode::Loopback});
  AudioDevice b = AudioDevice::open({.mode = AudioMode::Loopback});
  if (a.mode() != AudioMode::Loopback || b.mode() != AudioMode::Loopback) {
    GTEST_SKIP() << "ALC_SOFT_loopback is unavailable";
  }
  auto clipA = test::toneClip(1.0);
  auto clipB = test::toneClip(1.0);
  AudioVoice voiceA(a);
  AudioVoice voiceB(b);
  voiceA.setClip(clipA);
  voiceB.setClip(clipB);
  // Only b's voice is audible: calls that leaked into the other context would show up in a.
  voiceA.setVolume(0.f);
  voiceA.play();
  voiceB.play();
  EXPECT_LT(test::render(a, 0.1).rms(), test::kSilence);
  EXPECT_GT(test::render(b, 0.1).rms(), 0.05);
}

TEST(AudioDeviceTest, ClipsAndVoicesOutliveTheirDeviceSafely) {
  // The optional lets the test end the device's life early, while the voice and clip still exist.
  std::optional<AudioDevice> device = AudioDevice::open({.mode = AudioMode::Loopback});
  if (device->mode() != AudioMode::Loopback) GTEST_SKIP() << "ALC_SOFT_loopback is unavailable";
  auto clip = test::toneClip(1.0);
  auto voice = std::make_unique<AudioVoice>(*device);
  voice->setClip(clip);
  voice->play();
  voice->playOneShot(clip);
  ASSERT_TRUE(voice->isPlaying());

  // From here the voice has no device: it reports not playing, and further calls must do nothing
  // rather than crash. The voice is then released before the clip, so both clean-ups run without a
  // device.
  device.reset();
  EXPECT_FALSE(voice->isPlaying());
  voice->play();
  voice->setVolume(0.5f);
  voice->update();
  voice.reset();
  clip.reset();
}

TEST(AudioDeviceTest, MovedDeviceKeepsItsVoices) {
  AudioDevice first = AudioDevice::open({.mode = AudioMode::None});
  auto clip = test::toneClip(0.5);
  AudioVoice voice(first);
  // The voice was made on the first object, so a link to that object's address would now lead to a
  // moved-from device. Playing after the move shows that the link followed the device.
  AudioDevice second = std::move(first);
  voice.setClip(clip);
  voice.play();
  EXPECT_TRUE(voice.isPlaying());
  second.update();
}

}  // namespace
}  // namespace engine
