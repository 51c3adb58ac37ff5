/*
 * Works out how loud a voice is and from which direction it is heard, given the listener's pose
 * and the voice's settings. computeSpatialMix() measures the distance, gets a loudness factor from
 * distanceAttenuation(), which hands custom roll-offs to RolloffCurve, and then blends gain and
 * direction towards plain 2D. RolloffCurve::evaluate() checks nothing itself: it relies on the
 * constructor and set() leaving at least one key, in ascending order.
 */
#include "engine/audio/Spatial.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

namespace engine {
namespace {

constexpr float kEpsilon = 1e-6f;
const glm::vec3 kAhead{0.f, 0.f, -1.f};  // OpenAL's listener-relative "straight ahead"

}  // namespace

RolloffCurve::RolloffCurve() {
  keys_[0] = {0.f, 1.f};
  keys_[1] = {1.f, 0.f};
  count_ = 2;
}

bool RolloffCurve::set(std::span<const RolloffKey> keys) {
  auto refuse = [](const std::string& why) {
    Log::error("RolloffCurve: " + why + "; keeping the previous curve");
    return false;
  };
  if (keys.empty() || keys.size() > static_cast<size_t>(kMaxKeys)) {
    return refuse("needs 1 to " + std::to_string(kMaxKeys) + " keys, got " + std::to_string(keys.size()));
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    const RolloffKey& k = keys[i];
    // Written as negated range tests so that NaN, which fails every comparison, is refused as
    // well.
    if (!(k.distance >= 0.f && k.distance <= 1.f) || !(k.gain >= 0.f && k.gain <= 1.f)) {
      return refuse("key " + std::to_string(i) + " (" + std::to_string(k.distance) + ", " + std::to_string(k.gain) +
                    ") is outside 0..1");
    }
    // Equal distances pass and form a step: with keys (0.5, 1) and (0.5, 0), evaluate() gives 1 at
    // exactly 0.5 and continues from 0 just beyond.
    if (i > 0 && k.distance < keys[i - 1].distance) {
      return refuse("key " + std::to_string(i) + " distance " + std::to_string(k.distance) + " is not ascending");
    }
  }
  std::copy(keys.begin(), keys.end(), keys_.begin());
  count_ = static_cast<int>(keys.size());
  return true;
}

float RolloffCurve::evaluate(float fraction) const {
  if (fraction <= keys_[0].distance) return keys_[0].gain;
  for (int i = 1; i < count_; ++i) {
    const RolloffKey& a = keys_[i - 1];
    const RolloffKey& b = keys_[i];
    if (fraction <= b.distance) {
      const float span = b.distance - a.distance;
      // Keys almost at the same distance would make the division below unstable.
      if (span <= kEpsilon) return b.gain;
      return a.gain + (b.gain - a.gain) * (fraction - a.distance) / span;
    }
  }
  return keys_[count_ - 1].gain;
}

float distanceAttenuation(const SpatialSettings& s, float distance) {
  switch (s.rolloff) {
    case AudioRolloff::Linear: {
      if (distance <= s.minDistance) return 1.f;
      if (distance >= s.maxDistance) return 0.f;
      return 1.f - (distance - s.minDistance) / (s.maxDistance - s.minDistance);
    }
    case AudioRolloff::Logarithmic: {
      if (distance <= s.minDistance) return 1.f;
      // With min 1 and max 500, distance 4 gives 0.25, and from 500 on the value stays at 0.002
      // rather than reaching 0.
      return s.minDistance / std::min(distance, s.maxDistance);
    }
    case AudioRolloff::Custom:
      // Min distance plays no part here. Fractions above 1 get the last key's gain.
      return s.curve.evaluate(s.maxDistance > 0.f ? distance / s.maxDistance : 1.f);
  }
  return 1.f;
}

SpatialMix computeSpatialMix(const ListenerPose& listener, const SpatialSettings& s) {
  const float blend = std::clamp(s.blend, 0.f, 1.f);
  if (blend <= 0.f) return {};

  const glm::vec3 offset = s.position - listener.position;
  const float distance = glm::length(offset);
  const float attenuation = distanceAttenuation(s, distance);

  // Into OpenAL's listener-relative frame: +x right, +y up, -z ahead.
  glm::vec3 local = kAhead;
  // At the listener's own position the offset has no direction and dividing by its length would
  // fail, so the sound stays straight ahead.
  if (distance > kEpsilon) {
    // The conjugate of a unit quaternion is its inverse, taking the world offset into listener
    // axes. The listener faces +z but OpenAL's ahead is -z, hence the flipped z below.
    const glm::vec3 inListener = glm::conjugate(listener.rotation) * (offset / distance);
    local = {inListener.x, inListener.y, -inListener.z};
  }
  // A source directly to the right at blend 0.5 gives (0.5, 0, -0.5), which is 45 degrees right
  // once normalised.
  glm::vec3 direction = kAhead + (local - kAhead) * blend;
  const float length = glm::length(direction);
  // Exactly behind at blend 0.5 cancels out; ahead and behind pan the same in stereo.
  direction = length > kEpsilon ? direction / length : kAhead;

  return {1.f - blend + blend * attenuation, direction};
}

}  // namespace engine
