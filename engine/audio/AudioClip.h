#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioDeviceState;

/// A decoded sound: 16-bit PCM, mono or stereo. It belongs to no device, so resource loaders can
/// make clips before any audio starts; each device gets its own OpenAL copy the first time a
/// voice on it uses the clip. Immutable; voices share ownership while they use it, so a clip is
/// never freed under a playing source. Frame thread only.
class AudioClip {
 public:
  /// Files above this many frames (10 minutes at 48 kHz) are refused rather than decoded.
  static constexpr std::int64_t kMaxFrames = 48000LL * 600;
  /// File extensions load() is meant for (libsndfile reads more, and load() accepts them).
  static constexpr const char* kExtensions[] = {".wav", ".ogg"};

  /// Decodes a WAV or OGG file with one or two channels. The clip's name is the file stem.
  /// On failure: one error line naming the file, and null.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& path);
  /// A clip from interleaved samples in memory (generated sounds, tests). Null with a log line
  /// when the channel count, rate or length is out of range.
  static std::shared_ptr<AudioClip> fromSamples(std::string name, std::span<const std::int16_t> interleaved,
                                                int channels, int sampleRate);

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  ~AudioClip();

  const std::string& name() const { return name_; }
  /// Length in seconds at pitch 1.
  double duration() const { return static_cast<double>(frames_) / sampleRate_; }
  std::int64_t frames() const { return frames_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  /// Interleaved samples.
  std::span<const std::int16_t> samples() const { return pcm_; }

  /// Internal: this clip's OpenAL buffer on `device` (its context current), uploaded on first
  /// request; 0 when the device has no OpenAL or refused the upload.
  unsigned bufferFor(AudioDeviceState& device) const;

 private:
  AudioClip(std::string name, std::vector<std::int16_t> pcm, int channels, int sampleRate);
  static std::shared_ptr<AudioClip> make(std::string name, std::vector<std::int16_t> pcm, int channels,
                                         int sampleRate, const std::string& where);

  struct DeviceBuffer {
    const AudioDeviceState* device;  // identity only; `alive` says whether it still exists
    std::weak_ptr<AudioDeviceState> alive;
    unsigned buffer;
  };

  std::string name_;
  std::vector<std::int16_t> pcm_;
  std::int64_t frames_ = 0;
  int channels_ = 0;
  int sampleRate_ = 0;
  mutable std::vector<DeviceBuffer> buffers_;
};

}  // namespace engine
