#include "utils/ExtensionMethods.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "utils/Utf8Text.h"

namespace {

// "", k, M, B, T, then aa..az, ba..bz.
constexpr std::size_t kSuffixCount = 57;

std::array<std::string, kSuffixCount> makeSuffixes() {
  std::array<std::string, kSuffixCount> s{"", "k", "M", "B", "T"};
  std::size_t i = 5;
  for (char first : {'a', 'b'}) {
    for (char second = 'a'; second <= 'z'; ++second) s[i++] = std::string{first, second};
  }
  return s;
}

std::uint32_t clockSeed() {
  return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// The generator behind Random(): a separate stream, so vectors drawn do not disturb shuffles.
std::mt19937& vectorGenerator() {
  static std::mt19937 generator(clockSeed() ^ 0x9e3779b9u);
  return generator;
}

// Non-recursive, left to right, as String.Replace: "tthehe" without "the" is "the".
void removeAll(std::string& s, std::string_view what) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, what.size(), what) == 0) {
      i += what.size();
    } else {
      out += s[i++];
    }
  }
  s.swap(out);
}

std::size_t levenshtein(const std::u32string& a, const std::u32string& b) {
  // Full (len1 + 1) × (len2 + 1) table, row-major.
  const std::size_t cols = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * cols);
  for (std::size_t i = 0; i <= a.size(); ++i) d[i * cols] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i * cols + j] = std::min({d[(i - 1) * cols + j] + 1, d[i * cols + j - 1] + 1, d[(i - 1) * cols + j - 1] + cost});
    }
  }
  return d.back();
}

// Shortest text that reads back as the same float: 100 -> "100", 66.5 -> "66.5".
std::string shortest(float v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

std::string ExtensionMethods::ConvertFloat(float Score) {
  static const std::array<std::string, kSuffixCount> kSuffixes = makeSuffixes();
  std::size_t i = 0;
  // Stops at the last suffix: only an infinite score could go further.
  while (i + 1 < kSuffixCount && Score >= 900) {
    ++i;
    Score = std::floor(Score / 100.0f) / 10.0f;
  }
  char buf[64];
  if (std::fmod(Score, 1.0f) != 0.0f) {
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(Score));
  } else {
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(Score));
  }
  return buf + kSuffixes[i];
}

std::string ExtensionMethods::SetWordNormal(std::string_view text) {
  std::string s = Utf8Text::ToLower(text);
  removeAll(s, "the");
  removeAll(s, "-");
  removeAll(s, "&");
  for (char& c : s) c = c == '"' ? ' ' : c;
  removeAll(s, " ");
  return s;
}

float ExtensionMethods::PourcentageWordSame(std::string_view txt1, std::string_view txt2) {
  const std::string a = SetWordNormal(txt1);
  const std::string b = SetWordNormal(txt2);
  engine::Log::error("text 1 : " + a + " // text 2 : " + b);
  if (a.empty() || b.empty()) return 0;
  const std::u32string ca = Utf8Text::Decode(a);
  const std::u32string cb = Utf8Text::Decode(b);
  const auto d = static_cast<long long>(levenshtein(ca, cb));
  const auto len2 = static_cast<long long>(cb.size());
  return static_cast<float>(100 - (d * 100) / len2);
}

float ExtensionMethods::CheckWordPerWords(std::string_view txt2, std::string_view wordToCut, float pourcentAccepted) {
  float p = PourcentageWordSame(txt2, wordToCut);
  engine::Log::error("Same : " + shortest(p));
  if (p >= pourcentAccepted) return p;
  // Split on spaces and commas, keeping empty parts between adjacent separators.
  std::size_t start = 0;
  while (true) {
    const std::size_t end = wordToCut.find_first_of(" ,", start);
    p = PourcentageWordSame(txt2, wordToCut.substr(start, end == std::string_view::npos ? end : end - start));
    if (p >= pourcentAccepted || end == std::string_view::npos) return p;
    start = end + 1;
  }
}

void ExtensionMethods::DestroyChildren(engine::GameObject& object) {
  // A copy: the walk must not depend on whether destroying changes the list it walks.
  const std::vector<engine::GameObject*> children = object.children();
  for (engine::GameObject* child : children) object.world().destroy(*child);
}

void ExtensionMethods::DestroyChildren(engine::Transform& transform) { DestroyChildren(transform.gameObject()); }

float ExtensionMethods::Remap(float value, float from1, float to1, float from2, float to2) {
  // Clamp as "below min -> min, else above max -> max", which also defines a reversed range.
  if (value < from1) {
    value = from1;
  } else if (value > to1) {
    value = to1;
  }
  if (from1 == to1) return from2;
  return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

glm::vec3 ExtensionMethods::Round(const glm::vec3& vector3, int decimalPlaces) {
  // nearbyint rounds halves to even in the default rounding mode; double keeps x·10^n exact
  // enough that a float's own halves (0.125 at two places) stay halves.
  const double m = std::pow(10.0, decimalPlaces);
  const auto round = [m](float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * m) / m); };
  return {round(vector3.x), round(vector3.y), round(vector3.z)};
}

glm::vec3 ExtensionMethods::Random(const glm::vec3& that, float rangeMin, float rangeMax, float forceX, float forceY,
                                   float forceZ) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // min + (max − min)·u also works for a reversed range, where uniform_real_distribution would not.
  const auto draw = [&] { return rangeMin + (rangeMax - rangeMin) * unit(vectorGenerator()); };
  const float x = draw();
  const float y = draw();
  const float z = draw();
  return {x * forceX, y * forceY, z * forceZ};
}

std::mt19937& ExtensionMethods::rng() {
  static std::mt19937 generator(clockSeed());
  return generator;
}

std::mt19937& ExtensionMethods::R() {
  static std::mt19937 generator(clockSeed() + 1);
  return generator;
}

void ExtensionMethods::SetSeed(std::uint32_t seed) {
  rng().seed(seed);
  R().seed(seed + 1);
  vectorGenerator().seed(seed + 2);
}
