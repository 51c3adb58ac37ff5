/*
 * Computes easing curves and converts between curves and their names. Most families are written
 * once as an ease-in, from which out() and inOut() derive the other two forms by mirroring; Bounce
 * and Elastic start from their ease-out instead, and the sines are written directly.
 * evaluateEase() deals with both ends before choosing a curve, so the formulas only see t strictly
 * between 0 and 1 and need not be exact at the ends. The name table is indexed by the enum's
 * values.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
// Overshoot of the Back curves: about 10% past the end value.
constexpr float kBack = 1.70158f;
// InOutBack needs a stronger constant (about 2.595) because inOut() halves the height of each
// half, and the overshoot with it.
constexpr float kBackInOut = kBack * 1.525f;
// One period of the Elastic curves, in units of the tween's duration.
constexpr float kElasticPeriod = 0.3f;

// Each later arc is shifted to its own lowest point and raised so that it starts and ends at 1.
// For t = 0.5 the second arc applies: 0.5 - 1.5/2.75 is about -0.0455, which gives 0.0156 + 0.75 =
// 0.7656.
float outBounce(float t) {
  // Four parabolic arcs of decreasing height; the constants make them meet at 1.
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float outElastic(float t) {
  // A quarter period of shift puts the sine at -1 for t = 0, so the curve starts at 0. At t = 1 a
  // remainder of about 0.0005 is left, which evaluateEase() hides by returning 1 itself.
  constexpr float s = kElasticPeriod / 4.0f;
  return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / kElasticPeriod) + 1.0f;
}

float inOut(float t, float (*in)(float)) {
  return t < 0.5f ? in(t * 2.0f) * 0.5f : 1.0f - in((1.0f - t) * 2.0f) * 0.5f;
}

float inQuad(float t) { return t * t; }
float inCubic(float t) { return t * t * t; }
float inQuart(float t) { return t * t * t * t; }
float inQuint(float t) { return t * t * t * t * t; }
// Gives about 0.001 rather than 0 at t = 0, so it relies on the end checks in evaluateEase().
float inExpo(float t) { return std::pow(2.0f, 10.0f * (t - 1.0f)); }
float inCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
// Negative while t is below kBack / (kBack + 1), about 0.63; that dip is the pull back before the
// move.
float inBack(float t) { return t * t * ((kBack + 1.0f) * t - kBack); }
float inBackInOut(float t) { return t * t * ((kBackInOut + 1.0f) * t - kBackInOut); }
float inElastic(float t) { return 1.0f - outElastic(1.0f - t); }
float inBounce(float t) { return 1.0f - outBounce(1.0f - t); }
// Reverses both time and value: inQuad at 0.5 is 0.25, so its ease-out is 0.75.
float out(float t, float (*in)(float)) { return 1.0f - in(1.0f - t); }

// The order must match the enum, since a name's index is cast to the curve. The assertion below
// checks the count only, not the order.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",      "InOutSine", "InQuad",    "OutQuad",     "InOutQuad", "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",    "OutQuint",  "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",    "InCirc",    "OutCirc",   "InOutCirc",   "InElastic", "OutElastic",
    "InOutElastic", "InBack",  "OutBack",      "InOutBack", "InBounce",  "OutBounce",   "InOutBounce"};
static_assert(kNames.size() == static_cast<size_t>(Ease::InOutBounce) + 1, "one name per curve");

}  // namespace

float evaluateEase(Ease ease, float t) {
  // The ends are returned as written so that a finished tween lands exactly on its end value.
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return inQuad(t);
    case Ease::OutQuad: return out(t, inQuad);
    case Ease::InOutQuad: return inOut(t, inQuad);
    case Ease::InCubic: return inCubic(t);
    case Ease::OutCubic: return out(t, inCubic);
    case Ease::InOutCubic: return inOut(t, inCubic);
    case Ease::InQuart: return inQuart(t);
    case Ease::OutQuart: return out(t, inQuart);
    case Ease::InOutQuart: return inOut(t, inQuart);
    case Ease::InQuint: return inQuint(t);
    case Ease::OutQuint: return out(t, inQuint);
    case Ease::InOutQuint: return inOut(t, inQuint);
    case Ease::InExpo: return inExpo(t);
    case Ease::OutExpo: return out(t, inExpo);
    case Ease::InOutExpo: return inOut(t, inExpo);
    case Ease::InCirc: return inCirc(t);
    case Ease::OutCirc: return out(t, inCirc);
    case Ease::InOutCirc: return inOut(t, inCirc);
    case Ease::InElastic: return inElastic(t);
    case Ease::OutElastic: return outElastic(t);
    case Ease::InOutElastic: return inOut(t, inElastic);
    case Ease::InBack: return inBack(t);
    case Ease::OutBack: return out(t, inBack);
    case Ease::InOutBack: return inOut(t, inBackInOut);
    case Ease::InBounce: return inBounce(t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return inOut(t, inBounce);
  }
  // Reached only by a value outside the enum, which then behaves as Linear.
  return t;
}

std::string_view easeName(Ease ease) {
  const auto i = static_cast<size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("Unknown");
}

bool easeFromName(std::string_view name, Ease& out) {
  // The comparison is exact, including upper and lower case.
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

}  // namespace engine
