/*
 * Turns sound files or in-memory samples into 16-bit PCM and uploads that PCM to OpenAL on demand.
 * load() and fromSamples() check their own input and both end in make(), which checks the sample
 * rate and builds the clip. bufferFor() later creates one OpenAL buffer per device and remembers
 * it in buffers_, next to a weak reference to that device's state. The destructor walks the same
 * list and deletes the buffers whose device is still open.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDeviceState.h"
#include "engine/core/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

}  // namespace

// The frame count reads pcm_, not the moved-from parameter, so pcm_ must stay declared before
// frames_. 88200 stereo samples give 44100 frames. channels must not be 0; load() and
// fromSamples() accept only 1 or 2.
AudioClip::AudioClip(std::string name, std::vector<std::int16_t> pcm, int channels, int sampleRate)
    : name_(std::move(name)),
      pcm_(std::move(pcm)),
      frames_(static_cast<std::int64_t>(pcm_.size()) / channels),
      channels_(channels),
      sampleRate_(sampleRate) {}

// Locking the weak reference keeps the device state alive during the delete. Entries with buffer 0
// hold nothing to free, and makeCurrent() fails on a state that is closed but still referenced.
AudioClip::~AudioClip() {
  for (DeviceBuffer& entry : buffers_) {
    // A closed device freed its buffers itself.
    if (auto device = entry.alive.lock(); device && entry.buffer != 0 && device->makeCurrent()) {
      openAl().alDeleteBuffers(1, &entry.buffer);
    }
  }
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& path) {
  const std::string where = "AudioClip: '" + path.string() + "': ";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log::error(where + (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file"));
    return nullptr;
  }

  SF_INFO info{};
  SndFilePtr file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    Log::error(where + "cannot decode (" + sf_strerror(nullptr) + ")");
    return nullptr;
  }
  if (info.channels != 1 && info.channels != 2) {
    Log::error(where + std::to_string(info.channels) + " channels; only mono and stereo are supported");
    return nullptr;
  }
  // Checked before the sample vector is allocated, since the header's frame count sets its size.
  // At the limit of 28,800,000 frames, stereo takes 57,600,000 samples, or 115.2 MB.
  if (info.frames > kMaxFrames) {
    Log::error(where + std::to_string(info.frames) + " frames is longer than the limit of " +
               std::to_string(kMaxFrames));
    return nullptr;
  }

  // Decoded as normalised floats and converted here: libsndfile reads float files as 16-bit either
  // truncated to -1, 0, 1 or scaled to the file's peak, and neither keeps the level.
  std::vector<std::int16_t> pcm(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  std::array<float, 4096> chunk;
  // Counted in whole frames, so a read never splits a stereo pair: 4096 floats hold 4096 mono or
  // 2048 stereo frames.
  const sf_count_t chunkFrames = static_cast<sf_count_t>(chunk.size()) / info.channels;
  sf_count_t got = 0;
  // A truncated file announces more frames than it holds; keep what decodes.
  while (got < info.frames) {
    const sf_count_t n = sf_readf_float(file.get(), chunk.data(), std::min(chunkFrames, info.frames - got));
    if (n <= 0) break;
    const size_t count = static_cast<size_t>(n) * static_cast<size_t>(info.channels);
    std::int16_t* out = pcm.data() + static_cast<size_t>(got) * static_cast<size_t>(info.channels);
    for (size_t i = 0; i < count; ++i) {
      // Clamping first keeps the cast in range. Scaling by 32767 is symmetric: 1.0 gives 32767,
      // -1.0 gives -32767, 0.5 gives 16384, and -32768 is not produced.
      out[i] = static_cast<std::int16_t>(std::lround(std::clamp(chunk[i], -1.f, 1.f) * 32767.f));
    }
    got += n;
  }
  if (got <= 0) {
    Log::error(where + "holds no audio frames");
    return nullptr;
  }
  // Drops the zero-filled tail when decoding stopped early, so frames() and duration() count only
  // decoded audio.
  pcm.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
  return make(path.stem().string(), std::move(pcm), info.channels, info.samplerate, where);
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::span<const std::int16_t> interleaved,
                                                  int channels, int sampleRate) {
  const std::string where = "AudioClip: '" + name + "': ";
  if (channels != 1 && channels != 2) {
    Log::error(where + std::to_string(channels) + " channels; only mono and stereo are supported");
    return nullptr;
  }
  // The channel count was checked above, so the modulo cannot divide by zero. Five samples with
  // two channels leave a remainder of 1 and are refused.
  if (interleaved.empty() || interleaved.size() % static_cast<size_t>(channels) != 0) {
    Log::error(where + std::to_string(interleaved.size()) + " samples do not make whole " +
               std::to_string(channels) + "-channel frames");
    return nullptr;
  }
  if (static_cast<std::int64_t>(interleaved.size() / static_cast<size_t>(channels)) > kMaxFrames) {
    Log::error(where + "longer than the limit of " + std::to_string(kMaxFrames) + " frames");
    return nullptr;
  }
  return make(std::move(name), {interleaved.begin(), interleaved.end()}, channels, sampleRate, where);
}

std::shared_ptr<AudioClip> AudioClip::make(std::string name, std::vector<std::int16_t> pcm, int channels,
                                           int sampleRate, const std::string& where) {
  if (sampleRate < kMinRate || sampleRate > kMaxRate) {
    Log::error(where + "sample rate " + std::to_string(sampleRate) + " Hz is outside " + std::to_string(kMinRate) +
               ".." + std::to_string(kMaxRate));
    return nullptr;
  }
  // The constructor is private, which std::make_shared cannot call. The rate check above also
  // keeps duration() from dividing by zero.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(pcm), channels, sampleRate));
}

unsigned AudioClip::bufferFor(AudioDeviceState& device) const {
  for (const DeviceBuffer& entry : buffers_) {
    // An address alone is not enough, because a new device state may be allocated where a
    // destroyed one was.
    if (entry.device == &device && !entry.alive.expired()) return entry.buffer;
  }
  if (!device.makeCurrent()) return 0;
  std::erase_if(buffers_, [](const DeviceBuffer& e) { return e.alive.expired(); });

  unsigned buffer = 0;
  // Clears any error left by earlier calls, so the next check reports only on alGenBuffers.
  openAl().alGetError();
  openAl().alGenBuffers(1, &buffer);
  if (openAl().alGetError() != AL_NO_ERROR) {
    buffer = 0;
    Log::error("AudioClip: '" + name_ + "': OpenAL has no buffer left for it; it plays silent");
  } else {
    openAl().alBufferData(buffer, channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm_.data(),
                 static_cast<ALsizei>(pcm_.size() * sizeof(std::int16_t)), sampleRate_);
    if (const ALenum error = openAl().alGetError(); error != AL_NO_ERROR) {
      Log::error("AudioClip: '" + name_ + "': OpenAL refused the samples (" + openAl().alGetString(error) + "); it plays silent");
      openAl().alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
  }
  // Remembered even when 0, so a failing clip logs once per device rather than on every play.
  buffers_.push_back({&device, device.weak_from_this(), buffer});
  return buffer;
}

}  // namespace engine
