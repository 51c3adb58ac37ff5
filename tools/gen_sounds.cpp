// Writes the game's synthesized sounds: Effects/cut.wav, win.wav, lose.wav and the loopable
// Musics/theme.ogg under the given Sounds folder. Deterministic: the same files on every run.
//
//   g++ -std=c++20 -O2 tools/gen_sounds.cpp $(pkg-config --cflags --libs sndfile) -o /tmp/gen_sounds
//   /tmp/gen_sounds assets/Sounds

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

// Reproducible white noise in -1..1.
class Noise {
 public:
  float next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>(static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0);
  }

 private:
  std::uint64_t state_ = 0x5eed5eedULL;
};

// One-pole low-pass; `cutoff` in Hz.
class LowPass {
 public:
  LowPass(double cutoff, int rate) : a_(static_cast<float>(1.0 - std::exp(-kTau * cutoff / rate))) {}
  float operator()(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_;
  float y_ = 0.f;
};

void normalise(Buffer& b, float peak) {
  float max = 0.f;
  for (float v : b) max = std::max(max, std::fabs(v));
  if (max > 0.f) {
    for (float& v : b) v *= peak / max;
  }
}

// Short fades so no file starts or ends on a click.
void fadeEdges(Buffer& b, int rate, double inSeconds, double outSeconds) {
  const size_t in = std::min(b.size(), static_cast<size_t>(inSeconds * rate));
  const size_t out = std::min(b.size(), static_cast<size_t>(outSeconds * rate));
  for (size_t i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// A scissor snip: two bright clicks of filtered noise over a fast downward chirp.
Buffer cut(int rate) {
  Buffer b(static_cast<size_t>(0.16 * rate));
  Noise noise;
  LowPass body(6000.0, rate);
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double hz = 3200.0 * std::exp(-t * 14.0) + 900.0;
    phase += kTau * hz / rate;
    const double chirp = std::sin(phase) * std::exp(-t * 38.0);
    // The second blade click lands 45 ms after the first.
    double click = std::exp(-t * 160.0);
    if (t > 0.045) click += 0.8 * std::exp(-(t - 0.045) * 180.0);
    const float hiss = noise.next() - body(noise.next());  // high-passed noise
    b[i] = static_cast<float>(0.55 * chirp + 0.9 * click * hiss);
  }
  normalise(b, 0.8f);
  fadeEdges(b, rate, 0.0005, 0.01);
  return b;
}

// A bell partial set: the inharmonic overtones of a small chime.
double bell(double t, double hz) {
  const double partials[][3] = {{1.0, 1.0, 3.2}, {2.76, 0.45, 5.5}, {5.40, 0.22, 9.0}, {8.93, 0.10, 14.0}};
  double v = 0.0;
  for (const auto& p : partials) v += p[1] * std::sin(kTau * hz * p[0] * t) * std::exp(-t * p[2]);
  return v;
}

// A rising major arpeggio of chimes (C E G C).
Buffer win(int rate) {
  Buffer b(static_cast<size_t>(1.4 * rate));
  const double notes[] = {523.25, 659.25, 783.99, 1046.50};
  for (int n = 0; n < 4; ++n) {
    const double start = 0.09 * n;
    for (size_t i = static_cast<size_t>(start * rate); i < b.size(); ++i) {
      const double t = static_cast<double>(i) / rate - start;
      const double attack = std::min(1.0, t / 0.004);
      b[i] += static_cast<float>(attack * bell(t, notes[n]) * (n == 3 ? 1.2 : 1.0));
    }
  }
  normalise(b, 0.75f);
  fadeEdges(b, rate, 0.001, 0.25);
  return b;
}

// A dull fall: a sine sweeping down into the sub-bass with a muffled noise impact.
Buffer lose(int rate) {
  Buffer b(static_cast<size_t>(0.7 * rate));
  Noise noise;
  LowPass muffle(400.0, rate);
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double hz = 45.0 + 110.0 * std::exp(-t * 7.0);
    phase += kTau * hz / rate;
    const double body = std::sin(phase) * std::exp(-t * 5.5);
    const double impact = muffle(noise.next()) * std::exp(-t * 25.0) * 4.0;
    b[i] = static_cast<float>(body + impact);
  }
  normalise(b, 0.85f);
  fadeEdges(b, rate, 0.001, 0.08);
  return b;
}

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds a note; whatever rings past the end wraps to the start, so the loop point is seamless.
template <class Voice>
void addLooped(Buffer& b, int rate, double start, double length, Voice voice) {
  const size_t first = static_cast<size_t>(start * rate);
  const size_t count = static_cast<size_t>(length * rate);
  for (size_t k = 0; k < count; ++k) {
    b[(first + k) % b.size()] += static_cast<float>(voice(static_cast<double>(k) / rate));
  }
}

// Four bars of C, Am, F, G at 100 bpm: a soft pad, a round bass and a plucked arpeggio.
Buffer theme(int rate) {
  constexpr double kBeat = 60.0 / 100.0;
  Buffer b(static_cast<size_t>(16 * kBeat * rate));
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int bass[4] = {36, 33, 29, 31};
  const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};

  for (int bar = 0; bar < 4; ++bar) {
    const double barStart = bar * 4 * kBeat;
    for (int note : chords[bar]) {
      const double hz = midiHz(note);
      addLooped(b, rate, barStart, 4.6 * kBeat, [hz, kBeat](double t) {
        const double env = std::min(1.0, t / 0.3) * std::exp(-std::max(0.0, t - 4 * kBeat) * 8.0);
        return 0.06 * env * (std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * hz * 2.0 * t + 0.5));
      });
    }
    for (int beat = 0; beat < 4; beat += 2) {
      const double hz = midiHz(bass[bar]);
      addLooped(b, rate, barStart + beat * kBeat, 2 * kBeat, [hz](double t) {
        const double env = std::min(1.0, t / 0.01) * std::exp(-t * 2.2);
        return 0.35 * env * (std::sin(kTau * hz * t) + 0.25 * std::sin(kTau * hz * 3.0 * t));
      });
    }
    for (int step = 0; step < 8; ++step) {
      const double hz = midiHz(chords[bar][pattern[step]] + 12);
      addLooped(b, rate, barStart + step * kBeat / 2, 0.8, [hz](double t) {
        const double env = std::min(1.0, t / 0.003) * std::exp(-t * 7.0);
        return 0.16 * env * (std::sin(kTau * hz * t) + 0.2 * std::sin(kTau * hz * 2.0 * t));
      });
    }
  }
  normalise(b, 0.6f);
  return b;
}

bool write(const std::filesystem::path& path, const Buffer& b, int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "gen_sounds: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS) {
    double quality = 0.4;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  const bool ok = sf_writef_float(file, b.data(), static_cast<sf_count_t>(b.size())) ==
                  static_cast<sf_count_t>(b.size());
  sf_close(file);
  std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(b.size()) / rate);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <Sounds folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(root / "Effects", ec);
  std::filesystem::create_directories(root / "Musics", ec);

  constexpr int kEffectRate = 44100;
  constexpr int kMusicRate = 32000;
  constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  bool ok = write(root / "Effects" / "cut.wav", cut(kEffectRate), kEffectRate, kWav);
  ok = write(root / "Effects" / "win.wav", win(kEffectRate), kEffectRate, kWav) && ok;
  ok = write(root / "Effects" / "lose.wav", lose(kEffectRate), kEffectRate, kWav) && ok;
  ok = write(root / "Musics" / "theme.ogg", theme(kMusicRate), kMusicRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS) && ok;
  return ok ? 0 : 1;
}
