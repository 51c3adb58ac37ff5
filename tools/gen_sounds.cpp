// Writes the game's synthesized sounds under the given Sounds folder: the effects
// Effects/{cut,snap,switch,door,death,win,lose,click}.wav and the loopable Musics/theme.ogg.
// Deterministic: the same files on every run. Effects share one loudness (their loudest 50 ms
// reach the same level), start and end at silence; the music loops without a seam.
//
//   cmake --build build --target gen_sounds && build/tools/gen_sounds assets/Sounds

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
// Loudness of every effect: RMS of its loudest 50 ms (about -15 dBFS).
constexpr double kEffectRms = 0.18;
// The music sits under the effects (RMS over the loop, about -23 dBFS).
constexpr double kMusicRms = 0.07;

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

// Level of the loudest 50 ms window (RMS), the loudness the effects are matched on.
double loudestWindowRms(const Buffer& b, int rate) {
  const size_t w = std::max<size_t>(1, static_cast<size_t>(0.05 * rate));
  double sum = 0.0, best = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    sum += static_cast<double>(b[i]) * b[i];
    if (i >= w) sum -= static_cast<double>(b[i - w]) * b[i - w];
    best = std::max(best, sum);
  }
  return std::sqrt(std::max(best, 0.0) / static_cast<double>(std::min(w, b.size())));
}

// Scales to the common effect loudness; a sound whose peaks would pass the ceiling is brought
// under it with a gentle saturation of the peaks rather than by losing loudness.
void normaliseLoudness(Buffer& b, int rate, double targetRms, float ceiling = 0.9f) {
  const double rms = loudestWindowRms(b, rate);
  if (rms <= 0.0) return;
  const float gain = static_cast<float>(targetRms / rms);
  for (float& v : b) {
    const float x = v * gain;
    v = std::fabs(x) <= 0.7f * ceiling ? x
        : std::copysign(0.7f * ceiling + 0.3f * ceiling * std::tanh((std::fabs(x) - 0.7f * ceiling) / (0.3f * ceiling)), x);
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
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.002, 0.02);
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
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.002, 0.25);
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
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.002, 0.08);
  return b;
}

// One-pole high-pass; `cutoff` in Hz.
class HighPass {
 public:
  HighPass(double cutoff, int rate) : low_(cutoff, rate) {}
  float operator()(float x) { return x - low_(x); }

 private:
  LowPass low_;
};

// Two-pole resonant band-pass (state-variable filter); `hz` may change per sample.
class BandPass {
 public:
  BandPass(double q, int rate) : damp_(1.0 / q), rate_(rate) {}
  float operator()(float x, double hz) {
    const double f = 2.0 * std::sin(std::numbers::pi * std::min(hz, rate_ / 6.0) / rate_);
    low_ += f * band_;
    const double high = x - low_ - damp_ * band_;
    band_ += f * high;
    return static_cast<float>(band_);
  }

 private:
  double damp_;
  int rate_;
  double low_ = 0.0, band_ = 0.0;
};

// A rope torn by a saw: a sharp crack of bright noise, the freed rope's twang falling in pitch,
// and a short metallic rasp of the teeth.
Buffer snap(int rate) {
  Buffer b(static_cast<size_t>(0.38 * rate));
  Noise noise;
  HighPass bright(2500.0, rate);
  BandPass rasp(8.0, rate);
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double crack = bright(noise.next()) * std::exp(-t * 90.0) * 1.6;
    const double hz = 180.0 + 520.0 * std::exp(-t * 9.0);
    phase += kTau * hz / rate;
    const double twang = (std::sin(phase) + 0.45 * std::sin(2.0 * phase + 0.3) + 0.2 * std::sin(3.0 * phase)) *
                         std::min(1.0, t / 0.004) * std::exp(-t * 9.5) * 0.55;
    const double teeth = rasp(noise.next(), 3400.0) * (0.5 + 0.5 * std::sin(kTau * 95.0 * t)) * std::exp(-t * 22.0) * 2.2;
    b[i] = static_cast<float>(crack + twang + teeth);
  }
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.001, 0.05);
  return b;
}

// A lever switch: the press click, a bright two-note blip confirming it, and the release click.
Buffer switchClick(int rate) {
  Buffer b(static_cast<size_t>(0.26 * rate));
  Noise noise;
  BandPass body(5.0, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double click = std::exp(-t * 400.0);
    if (t > 0.085) click += 0.7 * std::exp(-(t - 0.085) * 450.0);
    const double clack = body(noise.next(), 2200.0) * click * 5.0;
    // E6, then A6 from 50 ms: each note rings out on its own envelope.
    double blip = 0.0;
    const double notes[2][2] = {{1318.5, 0.0}, {1760.0, 0.05}};
    for (const auto& [hz, start] : notes) {
      if (t < start) continue;
      blip += std::sin(kTau * hz * (t - start)) * std::min(1.0, (t - start) / 0.003) * std::exp(-(t - start) * 30.0) * 0.35;
    }
    b[i] = static_cast<float>(clack + blip);
  }
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.001, 0.04);
  return b;
}

// A door sliding open: a low rumble of filtered noise that swells and sweeps up as the panels
// move, ending on a soft wooden knock.
Buffer door(int rate) {
  Buffer b(static_cast<size_t>(0.75 * rate));
  Noise noise;
  BandPass slide(2.5, rate);
  LowPass warm(900.0, rate);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double swell = std::sin(std::numbers::pi * std::min(1.0, t / 0.55));
    const double rumble = slide(noise.next(), 180.0 + 500.0 * t) * swell * 1.3;
    const double knockT = t - 0.55;
    double knock = 0.0;
    if (knockT > 0.0) {
      knock = (std::sin(kTau * 140.0 * knockT) + 0.5 * warm(noise.next())) * std::min(1.0, knockT / 0.003) *
              std::exp(-knockT * 30.0) * 0.8;
    }
    b[i] = static_cast<float>(rumble + knock);
  }
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.01, 0.05);
  return b;
}

// The body hitting spikes or a saw: a heavy low thump, a crunch of mid-band noise and a short
// falling groan.
Buffer death(int rate) {
  Buffer b(static_cast<size_t>(0.6 * rate));
  Noise noise;
  BandPass crunch(1.5, rate);
  double phase = 0.0, groan = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double hz = 55.0 + 90.0 * std::exp(-t * 18.0);
    phase += kTau * hz / rate;
    const double thump = std::sin(phase) * std::min(1.0, t / 0.002) * std::exp(-t * 9.0) * 1.2;
    const double grit = crunch(noise.next(), 900.0) * std::exp(-t * 16.0) * 2.4;
    groan += kTau * (330.0 * std::exp(-t * 3.0) + 90.0) / rate;
    const double voice = (std::sin(groan) + 0.3 * std::sin(2.0 * groan)) * std::min(1.0, t / 0.02) * std::exp(-t * 6.0) * 0.25;
    b[i] = static_cast<float>(thump + grit + voice);
  }
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.001, 0.1);
  return b;
}

// An interface tap: a very short rounded pop.
Buffer click(int rate) {
  Buffer b(static_cast<size_t>(0.07 * rate));
  Noise noise;
  LowPass soft(3000.0, rate);
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += kTau * (900.0 + 500.0 * std::exp(-t * 120.0)) / rate;
    b[i] = static_cast<float>((std::sin(phase) * 0.8 + soft(noise.next()) * 0.3) * std::min(1.0, t / 0.001) *
                              std::exp(-t * 70.0));
  }
  normaliseLoudness(b, rate, kEffectRms);
  fadeEdges(b, rate, 0.0005, 0.015);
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
  // Whole-loop RMS: the loop has no silence to skip.
  double sum = 0.0;
  for (float v : b) sum += static_cast<double>(v) * v;
  const double rms = std::sqrt(sum / static_cast<double>(b.size()));
  for (float& v : b) v = static_cast<float>(v * (kMusicRms / rms));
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
  struct Effect {
    const char* name;
    Buffer (*make)(int);
  };
  const Effect effects[] = {{"cut", cut},   {"snap", snap}, {"switch", switchClick}, {"door", door},
                            {"death", death}, {"win", win},  {"lose", lose},          {"click", click}};
  bool ok = true;
  for (const Effect& e : effects) {
    ok = write(root / "Effects" / (std::string(e.name) + ".wav"), e.make(kEffectRate), kEffectRate, kWav) && ok;
  }
  ok = write(root / "Musics" / "theme.ogg", theme(kMusicRate), kMusicRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS) && ok;
  return ok ? 0 : 1;
}
