// Counts operator new calls while a simulated frame loop runs: after the first plays, a voice
// must not allocate per frame (update, one-shots on a warm pool, setters).

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* countedAlloc(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace engine {
namespace {

long allocationsDuring(AudioDevice& device, AudioVoice& voice, const std::shared_ptr<AudioClip>& clip, int frames) {
  gAllocations = 0;
  gCounting = true;
  for (int i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) * 0.016f;
    voice.setPosition({t, 0.f, -2.f});
    voice.setVolume(0.5f + 0.25f * static_cast<float>(i % 2));
    if (i % 3 == 0) voice.playOneShot(clip, 0.8f);
    ListenerPose listener;
    listener.position = {0.f, t, 0.f};
    device.setListener(listener);
    device.update();
  }
  gCounting = false;
  return gAllocations;
}

TEST(AudioAllocationTest, FrameLoopAllocatesNothingOnceWarm) {
  for (AudioMode mode : {AudioMode::None, AudioMode::Loopback}) {
    SCOPED_TRACE(mode == AudioMode::None ? "none" : "loopback");
    AudioDevice device = AudioDevice::open({.mode = mode});
    if (device.mode() != mode) continue;
    auto clip = test::toneClip(0.05);
    AudioVoice voice(device);
    voice.setSpatialBlend(1.f);
    voice.setClip(clip);
    voice.setLoop(true);
    voice.play();
    // Warm-up fills the one-shot pool (the only lazily made part).
    for (int i = 0; i < AudioVoice::kDefaultOneShots; ++i) voice.playOneShot(clip);
    EXPECT_EQ(allocationsDuring(device, voice, clip, 200), 0);
  }
}

// The system's frame step with moving 3D sources and a moving listener. Only the step is counted:
// moving transforms is the core's business.
TEST(AudioAllocationTest, AudioSystemFrameStepAllocatesNothing) {
  for (AudioMode mode : {AudioMode::None, AudioMode::Loopback}) {
    SCOPED_TRACE(mode == AudioMode::None ? "none" : "loopback");
    World world;
    AudioSystem& audio = world.addSystem<AudioSystem>(AudioDeviceSettings{.mode = mode});
    if (audio.device().mode() != mode) continue;
    auto clip = test::toneClip(0.05);
    GameObject& camera = world.createObject("Camera");
    camera.addComponent<AudioListener>();
    GameObject& mover = world.createObject("Mover");
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 16; ++i) {
      GameObject& holder = world.createObject("Holder", &mover);
      holder.transform().setLocalPosition({static_cast<float>(i), 0.f, 1.f});
      AudioSource& source = holder.addComponent<AudioSource>();
      source.setSpatialBlend(1.f);
      source.setClip(clip);
      source.setLoop(true);
      source.play();
      for (int k = 0; k < AudioVoice::kDefaultOneShots; ++k) source.playOneShot(clip);
      sources.push_back(&source);
    }
    for (int i = 0; i < 3; ++i) world.runFrame(1.0 / 60.0);

    long allocations = 0;
    for (int frame = 0; frame < 100; ++frame) {
      const float t = static_cast<float>(frame) * 0.05f;
      mover.transform().setPosition({t, 0.f, 0.f});
      camera.transform().setPosition({0.f, 0.f, -t});
      gAllocations = 0;
      gCounting = true;
      if (frame % 4 == 0) sources[static_cast<size_t>(frame) % sources.size()]->playOneShot(clip);
      audio.lateFrame(world);
      gCounting = false;
      allocations += gAllocations;
    }
    EXPECT_EQ(allocations, 0);
  }
}

// Sources enabled before a deferred device opens get their voices when it opens: their first
// sound in play, after the device is open, allocates nothing.
TEST(AudioAllocationTest, SourcesEnabledBeforeTheDeviceOpensPlayWithoutAllocating) {
  World world;
  AudioSystem& audio = world.addSystem<AudioSystem>(AudioDeviceSettings{.mode = AudioMode::None}, true);
  auto clip = test::toneClip(0.05);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 4; ++i) {
    GameObject& holder = world.createObject("Effect");
    AudioSource& source = holder.addComponent<AudioSource>();
    source.setPlayOnAwake(false);
    source.setClip(clip);
    sources.push_back(&source);
  }
  ASSERT_FALSE(audio.deviceOpen());
  world.runFrame(1.0 / 60.0);
  world.runFrame(1.0 / 60.0);
  ASSERT_TRUE(audio.deviceOpen());
  gAllocations = 0;
  gCounting = true;
  for (AudioSource* source : sources) source->play();
  gCounting = false;
  EXPECT_EQ(gAllocations, 0);
  for (AudioSource* source : sources) EXPECT_TRUE(source->isPlaying());
}

// Guards the counter itself: a frame that does allocate is seen.
TEST(AudioAllocationTest, CounterSeesAllocations) {
  gAllocations = 0;
  gCounting = true;
  auto* p = new int(3);
  gCounting = false;
  delete p;
  EXPECT_EQ(gAllocations, 1);
}

}  // namespace
}  // namespace engine
