#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MediaFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/AllocationCounter.h"

namespace snipdrop::test {
namespace {

using SoundAllocationTest = MediaFixture;

// The eight effects of the game, on their own pool keys, played every frame past their guard,
// with the music looping: after the first plays made the pools, a frame allocates nothing.
TEST_F(SoundAllocationTest, ASteadyFrameWithEightEffectsAndTheMusicAllocatesNothing) {
  const bool loopback = engine::AudioDevice::loopbackSupported();
  build({.audio = loopback ? engine::AudioMode::Loopback : engine::AudioMode::None});
  const std::vector<std::string> names = {"cut", "snap", "switch", "door", "death", "win", "lose", "click"};
  const std::string key = "k";
  std::vector<float> mix(2 * 735);
  engine::AudioDevice& device = world->system<engine::AudioSystem>()->device();
  auto frame = [&] {
    for (const std::string& n : names) sound->PlayEffect(n, 0.8f, key, 0.f);
    world->runFrame(1.0 / 60.0);
    if (loopback) device.renderLoopback(mix);
  };
  sound->PlayMusic("theme");
  for (int i = 0; i < 30; ++i) frame();  // pools, one-shot slots and OpenAL buffers exist now
  ASSERT_TRUE(sound->GetMusicAudioSource()->isPlaying());

  const uint64_t before = allocationCount();
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(allocationCount() - before, 0u);
  for (const std::string& n : names) EXPECT_GT(sound->GetEffectAudioSource(n + key)->activeOneShots(), 0) << n;
}

}  // namespace
}  // namespace snipdrop::test
