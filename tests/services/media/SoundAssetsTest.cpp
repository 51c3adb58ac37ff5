// The shipped sounds as a player hears them: they start and end in silence, share one loudness,
// leave headroom, sound like what they stand for, the music loops without a seam, and the
// generator in tools/ makes exactly these files.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace snipdrop::test {
namespace {

namespace fs = std::filesystem;

fs::path sounds() {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  return fs::path(src ? src : ".") / "assets" / "Sounds";
}

struct Pcm {
  std::vector<float> x;  // mono
  int rate = 0;
  double seconds() const { return static_cast<double>(x.size()) / rate; }
};

Pcm read(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  Pcm out;
  if (!f) return out;
  std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  out.rate = info.samplerate;
  out.x.resize(static_cast<size_t>(info.frames));
  for (size_t i = 0; i < out.x.size(); ++i) out.x[i] = all[i * static_cast<size_t>(info.channels)];
  return out;
}

double db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

double rms(const std::vector<float>& x, size_t first, size_t last) {
  double s = 0.0;
  for (size_t i = first; i < last; ++i) s += static_cast<double>(x[i]) * x[i];
  return std::sqrt(s / static_cast<double>(std::max<size_t>(1, last - first)));
}

double loudest50ms(const Pcm& p) {
  const size_t w = static_cast<size_t>(0.05 * p.rate);
  double best = 0.0;
  for (size_t i = 0; i + w <= p.x.size(); i += w / 10) best = std::max(best, rms(p.x, i, i + w));
  return best;
}

// The energy-weighted frequency of [from, to) seconds in Hz: for a sine it is its pitch, for a
// mix the frequency its loudest parts sit at (from the ratio of the slope's RMS to the signal's).
double brightness(const Pcm& p, double from = 0.0, double to = 1e9) {
  const size_t a = static_cast<size_t>(from * p.rate);
  const size_t b = std::min(p.x.size(), static_cast<size_t>(to * p.rate));
  double slope = 0.0, level = 0.0;
  for (size_t i = a + 1; i < b; ++i) {
    const double d = static_cast<double>(p.x[i]) - p.x[i - 1];
    slope += d * d;
    level += static_cast<double>(p.x[i]) * p.x[i];
  }
  const double ratio = std::min(1.0, std::sqrt(slope / std::max(level, 1e-20)) / 2.0);
  return p.rate / 3.14159265358979 * std::asin(ratio);
}

// One value of `sox FILE -n stats`, e.g. "Pk lev dB".
double soxStat(const fs::path& file, const std::string& name) {
  const std::string command = "sox '" + file.string() + "' -n stats 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return NAN;
  char line[256];
  double value = NAN;
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string s(line);
    if (s.rfind(name, 0) == 0) value = std::strtod(s.c_str() + name.size(), nullptr);
  }
  pclose(pipe);
  return value;
}

const char* const kEffects[] = {"cut", "snap", "switch", "door", "death", "win", "lose", "click"};

class SoundAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kEffects) {
      effects[name] = read(sounds() / "Effects" / (std::string(name) + ".wav"));
      ASSERT_FALSE(effects[name].x.empty()) << name;
    }
    music = read(sounds() / "Musics" / "theme.ogg");
    ASSERT_FALSE(music.x.empty());
  }
  std::map<std::string, Pcm> effects;
  Pcm music;
};

TEST_F(SoundAssetsTest, EffectsStartAndEndInSilenceWithHeadroom) {
  for (const auto& [name, p] : effects) {
    SCOPED_TRACE(name);
    const size_t ms = static_cast<size_t>(p.rate / 1000);
    EXPECT_LT(std::fabs(p.x.front()), 2e-3f);
    EXPECT_LT(std::fabs(p.x.back()), 2e-3f);
    EXPECT_LT(rms(p.x, p.x.size() - ms, p.x.size()), 0.01) << "no click at the end";
    EXPECT_LT(p.seconds(), 1.5) << "effects are short";
    const double peak = soxStat(sounds() / "Effects" / (name + ".wav"), "Pk lev dB");
    ASSERT_FALSE(std::isnan(peak)) << "sox stats";
    EXPECT_LT(peak, -0.5) << "no clipping";
    EXPECT_LT(std::fabs(soxStat(sounds() / "Effects" / (name + ".wav"), "DC offset")), 0.01);
  }
}

TEST_F(SoundAssetsTest, EffectsShareOneLoudnessAndTheMusicSitsUnderThem) {
  std::vector<double> levels;
  for (const auto& [name, p] : effects) levels.push_back(db(loudest50ms(p)));
  std::sort(levels.begin(), levels.end());
  const double median = levels[levels.size() / 2];
  for (const auto& [name, p] : effects) EXPECT_NEAR(db(loudest50ms(p)), median, 2.5) << name;
  EXPECT_LT(db(rms(music.x, 0, music.x.size())), median - 3.0) << "over the whole loop";
}

TEST_F(SoundAssetsTest, EachEffectSoundsLikeWhatItIs) {
  // Blades and snapping rope are bright; a body's thump and a sliding door are dull.
  const double bright = std::min(brightness(effects["cut"]), brightness(effects["snap"]));
  const double dull = std::max(brightness(effects["death"]), brightness(effects["door"]));
  EXPECT_GT(bright, 2.0 * dull) << bright << " vs " << dull;
  // The loss falls in pitch, the win's chimes climb.
  const Pcm& lose = effects["lose"];
  EXPECT_GT(brightness(lose, 0.05, 0.15), 1.3 * brightness(lose, 0.4, 0.6));
  EXPECT_LT(brightness(effects["win"], 0.01, 0.08), brightness(effects["win"], 0.28, 0.36));
  // A button tap is the shortest sound of all.
  for (const auto& [name, p] : effects) {
    if (name != "click") {
      EXPECT_GT(p.seconds(), effects["click"].seconds()) << name;
    }
  }
  EXPECT_LT(effects["click"].seconds(), 0.1);
}

TEST_F(SoundAssetsTest, TheMusicLoopsWithoutASeam) {
  const std::vector<float>& x = music.x;
  double step = 0.0;
  for (size_t i = 1; i < x.size(); ++i) step += std::fabs(x[i] - x[i - 1]);
  step /= static_cast<double>(x.size() - 1);
  EXPECT_LT(std::fabs(x.back() - x.front()), 4.0 * step + 1e-3) << "the jump from the last sample to the first";
  const size_t half = static_cast<size_t>(0.5 * music.rate);
  EXPECT_NEAR(db(rms(x, 0, half)), db(rms(x, x.size() - half, x.size())), 6.0) << "no fade at the loop point";
  EXPECT_GT(music.seconds(), 8.0);
}

TEST(SoundGeneratorTest, TheGeneratorWritesTheShippedFiles) {
  std::string pattern = (fs::temp_directory_path() / "snipdrop-sounds-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path out = pattern;
  const std::string command = std::string(SNIPDROP_GEN_SOUNDS) + " '" + out.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : kEffects) {
    const std::string file = std::string(name) + ".wav";
    std::ifstream a(sounds() / "Effects" / file, std::ios::binary), b(out / "Effects" / file, std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(a)), {}), made((std::istreambuf_iterator<char>(b)), {});
    EXPECT_TRUE(!made.empty() && shipped == made) << file << " differs from the generator's: run it again";
  }
  // Vorbis streams carry a random serial number; the decoded sound is what must match.
  const Pcm shipped = read(sounds() / "Musics" / "theme.ogg");
  const Pcm made = read(out / "Musics" / "theme.ogg");
  ASSERT_EQ(shipped.x.size(), made.x.size());
  double worst = 0.0;
  for (size_t i = 0; i < made.x.size(); ++i) worst = std::max(worst, static_cast<double>(std::fabs(made.x[i] - shipped.x[i])));
  EXPECT_LT(worst, 1e-3);
  std::error_code ec;
  fs::remove_all(out, ec);
}

}  // namespace
}  // namespace snipdrop::test
