// Per-frame cost of the audio layer (voice updates, one-shots, the system's frame step), the
// OpenAL mix on a loopback device, and clip decoding.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace engine;

// Builds a mono 440 Hz sine at amplitude 8000, about a quarter of the 16-bit range. The sample
// count is seconds * rate cut to a whole number, so tone(1.0) gives 44100 samples. One second
// holds exactly 440 cycles, so a clip of that length loops without a jump at the seam.
std::vector<std::int16_t> tone(double seconds, int rate = 44100) {
  std::vector<std::int16_t> pcm(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / rate));
  }
  return pcm;
}

// The 1 and 44100 passed here must match what tone() makes: one channel at its default rate.
std::shared_ptr<AudioClip> toneClip(double seconds) { return AudioClip::fromSamples("tone", tone(seconds), 1, 44100); }

// The first benchmark argument picks the device: 0 is AudioMode::None, any other value is
// AudioMode::Loopback.
AudioMode modeArg(const benchmark::State& state) { return state.range(0) == 0 ? AudioMode::None : AudioMode::Loopback; }

// device.update() with N 3D voices while the listener moves every frame, so every voice is re-placed.
void BM_DeviceUpdateMovingListener(benchmark::State& state) {
  AudioDevice device = AudioDevice::open({.mode = modeArg(state)});
  // open() can come back in a different mode from the one asked for. The run is then skipped, so
  // that its figures are not reported under the wrong label.
  if (device.mode() != modeArg(state)) return state.SkipWithError("loopback unavailable");
  auto clip = toneClip(1.0);
  std::vector<std::unique_ptr<AudioVoice>> voices;
  for (int i = 0; i < state.range(1); ++i) {
    // Each voice has its own heap allocation, so it keeps its address while the vector grows. The
    // vector is declared after the device, so the voices are destroyed before the device they were
    // built on.
    auto& v = voices.emplace_back(std::make_unique<AudioVoice>(device));
    v->setSpatialBlend(1.f);
    v->setPosition({static_cast<float>(i), 0.f, 2.f});
    v->setClip(clip);
    v->setLoop(true);
    v->play();
  }
  float t = 0.f;
  for (auto _ : state) {
    t += 0.01f;
    // The listener shifts by 0.01 along x on each pass, with the identity rotation. Without the
    // shift, update() would meet an unchanged listener from the second pass on.
    device.setListener({{t, 0.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f)});
    device.update();
  }
  // Counts one item per voice per update, so the rate reads as voice updates per second: 1000
  // iterations with 64 voices are 64000 items.
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_DeviceUpdateMovingListener)->ArgsProduct({{0, 1}, {64}})->ArgNames({"loopback", "voices"});

// A one-shot on a voice whose pool is full: the steady state of a repeated effect.
void BM_PlayOneShot(benchmark::State& state) {
  AudioDevice device = AudioDevice::open({.mode = modeArg(state)});
  if (device.mode() != modeArg(state)) return state.SkipWithError("loopback unavailable");
  auto clip = toneClip(0.2);
  AudioVoice voice(device);
  // The loop calls neither device.update() nor renderLoopback(), so the time is that of
  // playOneShot() alone. The first passes, which fill the pool, are timed too.
  for (auto _ : state) voice.playOneShot(clip);
}
BENCHMARK(BM_PlayOneShot)->Arg(0)->Arg(1)->ArgName("loopback");

// The system's frame step with N moving 3D sources under one parent and a moving listener.
void BM_AudioSystemLateFrame(benchmark::State& state) {
  World world;
  AudioSystem& audio = world.addSystem<AudioSystem>(AudioDeviceSettings{.mode = modeArg(state)});
  if (audio.device().mode() != modeArg(state)) return state.SkipWithError("loopback unavailable");
  auto clip = toneClip(1.0);
  GameObject& camera = world.createObject("Camera");
  camera.addComponent<AudioListener>();
  GameObject& mover = world.createObject("Mover");
  for (int i = 0; i < state.range(1); ++i) {
    GameObject& holder = world.createObject("Holder", &mover);
    // Lays the sources out in rows of eight along x: source 13 sits at (5, 0, 1).
    holder.transform().setLocalPosition({static_cast<float>(i % 8), 0.f, static_cast<float>(i / 8)});
    AudioSource& source = holder.addComponent<AudioSource>();
    source.setSpatialBlend(1.f);
    source.setClip(clip);
    source.setLoop(true);
    source.play();
  }
  float t = 0.f;
  for (auto _ : state) {
    t += 0.01f;
    // One write to the parent moves the world position of every holder below it, while their local
    // positions stay as they were set.
    mover.transform().setPosition({t, 0.f, 0.f});
    camera.transform().setPosition({0.f, 0.f, -t});
    // Called directly instead of running a whole world frame, so the other per-frame work of the
    // world stays out of the figure. The two transform writes above are inside the timed loop.
    audio.lateFrame(world);
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_AudioSystemLateFrame)->ArgsProduct({{0, 1}, {64}})->ArgNames({"loopback", "sources"});

// OpenAL's own mix of N looping voices: one 1024-frame stereo block (23 ms at 44.1 kHz).
void BM_LoopbackMix(benchmark::State& state) {
  AudioDevice device = AudioDevice::open({.mode = AudioMode::Loopback});
  if (device.mode() != AudioMode::Loopback) return state.SkipWithError("loopback unavailable");
  auto clip = toneClip(1.0);
  std::vector<std::unique_ptr<AudioVoice>> voices;
  for (int i = 0; i < state.range(0); ++i) {
    auto& v = voices.emplace_back(std::make_unique<AudioVoice>(device));
    v->setSpatialBlend(1.f);
    // Spreads the voices over five places from x = -2 to x = 2, so voice 7 lands at x = 0 and
    // voices 0 and 5 share a place.
    v->setPosition({static_cast<float>(i % 5) - 2.f, 0.f, 3.f});
    v->setClip(clip);
    v->setLoop(true);
    // With the tone at about 0.24 of full scale, 32 voices in phase at this volume add up to about
    // 0.39 before panning and distance are applied.
    v->setVolume(0.05f);
    v->play();
  }
  // Interleaved left and right samples, hence two floats per frame.
  std::vector<float> block(2 * 1024);
  for (auto _ : state) {
    device.renderLoopback(block);
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_LoopbackMix)->Arg(8)->Arg(32)->ArgName("voices");

std::filesystem::path writeTemp(const char* name, int format, double seconds) {
  // The process id in the name keeps two runs at the same time from writing to one file.
  const auto path = std::filesystem::temp_directory_path() / ("snipdrop-bench-" + std::to_string(::getpid()) + name);
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  const auto pcm = tone(seconds);
  std::vector<float> f(pcm.begin(), pcm.end());
  // libsndfile takes float samples in the range -1 to 1, so the 16-bit values are scaled down:
  // 8000 becomes about 0.244.
  for (float& v : f) v /= 32768.f;
  // The count is in frames. With one channel a frame is one sample, so the vector's size serves as
  // it is.
  sf_writef_float(file, f.data(), static_cast<sf_count_t>(f.size()));
  sf_close(file);
  return path;
}

// Decoding a 1 s mono clip from disk (what the catalogue pays once per clip at start).
void BM_LoadClip(benchmark::State& state) {
  const bool ogg = state.range(0) == 1;
  // The file is written once before the timed loop and read again on each pass, so later loads
  // will usually be served from the system's file cache.
  const auto path = writeTemp(ogg ? ".ogg" : ".wav",
                              ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(AudioClip::load(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadClip)->Arg(0)->Arg(1)->ArgName("ogg")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
