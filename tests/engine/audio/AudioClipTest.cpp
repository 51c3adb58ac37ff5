/*
 * Checks how AudioClip turns sound files and raw samples into clips, and that bad input gives an
 * empty pointer and one logged error. Most tests generate a sine or a damaged file in a temporary
 * folder, load it and compare the clip with the known input. Where the decoded loudness matters, a
 * voice plays the clip on a loopback device and the RMS of the rendered output is measured; those
 * tests skip when loopback cannot be opened.
 */
#include "engine/audio/AudioClip.h"

#include "AudioTestSupport.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>

namespace engine {
namespace {

using test::TempDir;

struct GoodFile {
  const char* file;
  int channels;
  int rate;
  int format;
};

// GoogleTest builds a new fixture for each test, so each one gets its own folder and file names
// cannot clash between tests.
class AudioClipTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(AudioClipTest, LoadsWavAndOggWithNameAndDuration) {
  // Covers both containers, integer and float samples, one and two channels, and several rates.
  // "snip.effect.ogg" has two dots: only the last extension is dropped, so its clip is named
  // "snip.effect".
  const GoodFile files[] = {
      {"mono.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"stereo.wav", 2, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"snip.effect.ogg", 1, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"wide.ogg", 2, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"float.wav", 1, 32000, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
  };
  for (const GoodFile& f : files) {
    SCOPED_TRACE(f.file);
    // The length follows the file's own rate: for stereo.wav 0.5 s is 11025 frames, or 22050
    // interleaved samples. Mistaking samples for frames would double the duration checked below.
    const auto pcm = test::sine(0.5, 440.0, 0.25, f.channels, f.rate);
    ASSERT_TRUE(test::writeSoundFile(dir_ / f.file, pcm, f.channels, f.rate, f.format));
    LogCapture log;
    auto clip = AudioClip::load(dir_ / f.file);
    ASSERT_TRUE(clip);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    EXPECT_EQ(clip->name(), std::filesystem::path(f.file).stem().string());
    EXPECT_EQ(clip->channels(), f.channels);
    EXPECT_EQ(clip->sampleRate(), f.rate);
    EXPECT_NEAR(clip->duration(), 0.5, 1e-3);
  }
}

TEST_F(AudioClipTest, BadFilesLogTheirPathAndGiveNothing) {
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  };
  write("garbage.wav", std::string(512, '\x5a'));
  write("empty.ogg", "");
  // A RIFF header that announces a data chunk, then ends: nothing decodes.
  static const char kHeader[] =
      "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00"
      "\x02\x00\x10\x00"
      "data\x00\x10\x00\x00";
  // The explicit length keeps the zero bytes inside the header, where a plain C string would end
  // early, and the -1 drops the literal's terminator.
  const std::string header(kHeader, sizeof kHeader - 1);
  write("truncated.wav", header);
  // 300 samples make 100 whole three-channel frames, so this file is well formed and what gets
  // refused is its channel count.
  std::vector<std::int16_t> three(300, 1000);
  ASSERT_TRUE(test::writeSoundFile(dir_ / "surround.wav", three, 3, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  std::filesystem::create_directories(dir_ / "folder.wav");

  const char* names[] = {"missing.wav", "garbage.wav", "empty.ogg", "truncated.wav", "surround.wav", "folder.wav"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // A new capture for each file, so the count of one error belongs to this load alone.
    LogCapture log;
    EXPECT_FALSE(AudioClip::load(dir_ / name));
    ASSERT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains((dir_ / name).string()));
  }
}

// The header still announces 44100 frames, but only 22050 two-byte samples remain after the cut.
// Loading must succeed with the shorter length: 22050 / 44100 is 0.5 s.
TEST_F(AudioClipTest, TruncatedDataKeepsWhatDecodes) {
  const auto pcm = test::sine(1.0, 440.0);
  ASSERT_TRUE(test::writeWav(dir_ / "cut.wav", pcm));
  std::filesystem::resize_file(dir_ / "cut.wav", 44 + 2 * 22050);  // header + half a second
  auto clip = AudioClip::load(dir_ / "cut.wav");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->duration(), 0.5, 1e-3);
}

TEST_F(AudioClipTest, FromSamplesChecksItsArguments) {
  // Eleven samples do not divide into stereo frames: five frames and one sample left over. As mono
  // they are valid, which the last check uses: 11 / 11000 Hz is 0.001 s.
  const std::vector<std::int16_t> odd(11, 0);
  struct Case {
    const char* what;
    std::span<const std::int16_t> samples;
    int channels;
    int rate;
  };
  const Case cases[] = {
      {"no channels", odd, 0, 44100},
      {"three channels", odd, 3, 44100},
      {"half a stereo frame", odd, 2, 44100},
      {"empty", {}, 1, 44100},
      {"zero rate", odd, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_FALSE(AudioClip::fromSamples("bad", c.samples, c.channels, c.rate));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains("'bad'"));
  }
  auto ok = AudioClip::fromSamples("ok", odd, 1, 11000);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(ok->duration(), 0.001, 1e-9);
}

// A float WAV read as 16-bit without scaling decodes to near-silence; it must sound as loud as PCM.
TEST_F(AudioClipTest, FloatWavIsScaledNotTruncated) {
  AudioDevice loopback = AudioDevice::open({.mode = AudioMode::Loopback});
  if (loopback.mode() != AudioMode::Loopback) GTEST_SKIP() << "ALC_SOFT_loopback is unavailable";
  const auto pcm = test::sine(0.5, 440.0, 0.25);
  ASSERT_TRUE(test::writeSoundFile(dir_ / "f.wav", pcm, 1, test::kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  ASSERT_TRUE(test::writeWav(dir_ / "i.wav", pcm));
  // Index 0 holds the level of the float file, index 1 that of the 16-bit reference made from the
  // same samples.
  double level[2] = {};
  const char* files[] = {"f.wav", "i.wav"};
  for (int i = 0; i < 2; ++i) {
    auto clip = AudioClip::load(dir_ / files[i]);
    ASSERT_TRUE(clip);
    // Declared inside the loop so the first voice is gone before the second file is rendered;
    // otherwise both would sound in the second measurement.
    AudioVoice voice(loopback);
    voice.setClip(clip);
    voice.play();
    level[i] = test::render(loopback, 0.2).rms();
  }
  // The reference must be audible first, since two silent renders would also agree with each
  // other. The levels may then differ by 2 percent.
  EXPECT_GT(level[1], 0.05);
  EXPECT_NEAR(level[0], level[1], level[1] * 0.02);
}

// The game's own sounds (written by tools/gen_sounds.cpp) decode, and the music loops without a click.
TEST(AudioAssetsTest, ShippedSoundsDecode) {
  const char* root = std::getenv("SNIPDROP_SOURCE_DIR");
  if (!root) GTEST_SKIP() << "SNIPDROP_SOURCE_DIR is not set (run through ctest)";
  const std::filesystem::path sounds = std::filesystem::path(root) / "assets" / "Sounds";
  const char* effects[] = {"cut", "win", "lose"};
  for (const char* name : effects) {
    auto clip = AudioClip::load(sounds / "Effects" / (std::string(name) + ".wav"));
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->name(), name);
    EXPECT_GT(clip->duration(), 0.05);
    EXPECT_LT(clip->duration(), 2.0);
  }
  auto music = AudioClip::load(sounds / "Musics" / "theme.ogg");
  ASSERT_TRUE(music);
  EXPECT_GT(music->duration(), 5.0);
  const auto pcm = music->samples();
  // A loop jumps from the last sample straight back to the first, so a large step between the two
  // would be heard as a click.
  EXPECT_LT(std::abs(pcm.front() - pcm.back()), 1000) << "loop seam";
}

// Clips belong to no device: one clip plays on two devices, each with its own OpenAL copy.
TEST_F(AudioClipTest, OneClipPlaysOnSeveralDevices) {
  AudioDevice a = AudioDevice::open({.mode = AudioMode::Loopback});
  AudioDevice b = AudioDevice::open({.mode = AudioMode::Loopback});
  if (b.mode() != AudioMode::Loopback) GTEST_SKIP() << "ALC_SOFT_loopback is unavailable";
  auto clip = test::toneClip(0.5);
  AudioVoice onA(a);
  AudioVoice onB(b);
  onA.playOneShot(clip);
  onB.playOneShot(clip);
  EXPECT_GT(test::render(a, 0.1).rms(), 0.05);
  EXPECT_GT(test::render(b, 0.1).rms(), 0.05);
}

}  // namespace
}  // namespace engine
