// Cost of the game's audio per frame: eight effects re-triggered every frame with the music
// looping, through SoundManager on the real clips, with and without OpenAL's mix of the frame
// (a loopback device rendering 1/60 s), and the heap allocations of such a frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/SoundManager.h"
#include "tests/support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;

fs::path assets() {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  return fs::path(src ? src : SNIPDROP_SOURCE_ROOT) / "assets";
}

// The hub with its store and sound manager on a world with an audio system.
struct SoundScene {
  explicit SoundScene(engine::AudioMode mode) : resources(assets(), registry) {
    resources.registerLoader<engine::AudioClip>(
        {".wav", ".ogg"}, [](const fs::path& p) { return engine::AudioClip::load(p); }, 64u << 20);
    world.provide<engine::PrefsStore>(&prefs);
    world.provide<engine::ResourceFolder>(&resources);
    audio = &world.addSystem<engine::AudioSystem>(engine::AudioDeviceSettings{.mode = mode});
    engine::GameObject& h = world.createDetached("PGManager");
    h.addComponent<PGManager>();
    world.createObject("PGDataManager", &h).addComponent<PGDataManager>();
    sound = &world.createObject("SoundManager", &h).addComponent<SoundManager>();
    world.attach(h, nullptr);
    sound->PlayMusic("theme");
  }
  ~SoundScene() { world.shutdown(); }

  void frame() {
    for (const std::string& n : names) sound->PlayEffect(n, 0.8f, key, 0.f);
    world.runFrame(1.0 / 60.0);
  }

  engine::ComponentRegistry registry;
  engine::ResourceFolder resources;
  engine::MemoryPrefsStore prefs;
  engine::World world;
  engine::AudioSystem* audio = nullptr;
  SoundManager* sound = nullptr;
  const std::vector<std::string> names = {"cut", "snap", "switch", "door", "death", "win", "lose", "click"};
  const std::string key = "k";
};

void run(benchmark::State& state, engine::AudioMode mode, bool mix) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  SoundScene scene(mode);
  if (scene.audio->device().mode() != mode) return state.SkipWithError("loopback unavailable");
  std::vector<float> block(2 * 735);  // 1/60 s of stereo at 44.1 kHz
  for (int i = 0; i < 30; ++i) scene.frame();
  const uint64_t before = allocationCount();
  for (auto _ : state) {
    scene.frame();
    if (mix) scene.audio->device().renderLoopback(block);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocationCount() - before) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

// The frame's audio work on the game side: eight plays and the world's audio step (no mixing).
void BM_SoundFrameEightEffectsAndMusic(benchmark::State& state) { run(state, engine::AudioMode::Loopback, false); }
BENCHMARK(BM_SoundFrameEightEffectsAndMusic)->Unit(benchmark::kMicrosecond);

// The same frame with OpenAL mixing it: what a real output device does on its thread.
void BM_SoundFrameEightEffectsAndMusicMixed(benchmark::State& state) { run(state, engine::AudioMode::Loopback, true); }
BENCHMARK(BM_SoundFrameEightEffectsAndMusicMixed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
