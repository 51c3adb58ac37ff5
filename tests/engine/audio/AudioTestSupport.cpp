/*
 * Supplies the audio tests with temporary folders, generated sines, sound files, ready clips and
 * level measurements. A typical path runs from sine() to a file or toneClip(), through a voice on
 * a loopback device, to render() and Rendered::rms().
 */
#include "AudioTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace engine::test {

TempDir::TempDir() {
  // The process id keeps test programs running side by side apart, and the counter separates
  // folders within one process.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("snipdrop-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code form does not throw on a file system error, which matters in a destructor; a
  // failed removal is ignored.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::int16_t> sine(double seconds, double hz, double amplitude, int channels, int rate) {
  // Rounded rather than cut, so a product just below a whole number does not lose a frame.
  const auto frames = static_cast<size_t>(std::lround(seconds * rate));
  std::vector<std::int16_t> out(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    // Amplitude must stay within 1 to fit 16 bits; 0.25 peaks at 8192.
    for (int c = 0; c < channels; ++c) out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
        static_cast<std::int16_t>(std::lround(v * 32767.0));
  }
  return out;
}

bool writeSoundFile(const std::filesystem::path& path, std::span<const std::int16_t> interleaved, int channels,
                    int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  // Refuses an invalid mix of format, channels and rate before any file is created.
  if (!sf_format_check(&info)) return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // Written as normalised floats: libsndfile stores shorts unscaled in float formats.
  std::vector<float> normalised(interleaved.size());
  for (size_t i = 0; i < interleaved.size(); ++i) normalised[i] = static_cast<float>(interleaved[i]) / 32768.f;
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
  const bool ok = sf_writef_float(file, normalised.data(), frames) == frames;
  sf_close(file);
  return ok;
}

bool writeWav(const std::filesystem::path& path, std::span<const std::int16_t> interleaved, int channels, int rate) {
  return writeSoundFile(path, interleaved, channels, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

std::shared_ptr<AudioClip> toneClip(double seconds, double hz, double amplitude, int channels) {
  auto clip = AudioClip::fromSamples("tone", sine(seconds, hz, amplitude, channels), channels, kRate);
  // ASSERT_TRUE cannot be used in a function that returns a value, so after a failure the caller
  // still receives the empty pointer.
  EXPECT_TRUE(clip);
  return clip;
}

double Rendered::rms(int channel, size_t first, size_t last) const {
  // Cuts the default SIZE_MAX down to the real length. An empty range returns 0 instead of
  // dividing by zero.
  last = std::min(last, frames());
  if (first >= last) return 0.0;
  double sum = 0.0;
  size_t n = 0;
  for (size_t i = first; i < last; ++i) {
    for (int c = 0; c < 2; ++c) {
      if (channel >= 0 && channel != c) continue;
      const double v = samples[2 * i + static_cast<size_t>(c)];
      sum += v * v;
      ++n;
    }
  }
  return std::sqrt(sum / static_cast<double>(n));
}

double Rendered::peak() const {
  double p = 0.0;
  for (float v : samples) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

// Needs a loopback device. At 44100 Hz, 0.1 s gives 4410 frames, or 8820 floats.
Rendered render(AudioDevice& device, double seconds) {
  Rendered out;
  out.samples.resize(2 * static_cast<size_t>(std::lround(seconds * device.sampleRate())));
  EXPECT_TRUE(device.renderLoopback(out.samples));
  return out;
}

}  // namespace engine::test
