#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::test {

constexpr int kRate = 44100;

/// A fresh directory under the system temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// Interleaved 16-bit sine, `amplitude` of full scale, same signal on every channel.
std::vector<std::int16_t> sine(double seconds, double hz, double amplitude = 0.25, int channels = 1,
                               int rate = kRate);

/// Writes samples with libsndfile; `format` is a libsndfile major|minor format. False if refused.
bool writeSoundFile(const std::filesystem::path& path, std::span<const std::int16_t> interleaved, int channels,
                    int rate, int format);
bool writeWav(const std::filesystem::path& path, std::span<const std::int16_t> interleaved, int channels = 1,
              int rate = kRate);

/// A clip made in memory, asserting success.
std::shared_ptr<AudioClip> toneClip(double seconds, double hz = 440.0, double amplitude = 0.25,
                                    int channels = 1);

/// Loopback output of a stretch of time.
struct Rendered {
  std::vector<float> samples;  // interleaved left, right
  size_t frames() const { return samples.size() / 2; }
  /// RMS of one channel (0 left, 1 right, -1 both) over frames [first, last).
  double rms(int channel = -1, size_t first = 0, size_t last = SIZE_MAX) const;
  double peak() const;
};

Rendered render(AudioDevice& device, double seconds);

/// Below this RMS the output counts as silent; a 0.25 sine renders far above it.
constexpr double kSilence = 1e-4;

}  // namespace engine::test
