#pragma once

#include "engine/audio/ListenerPose.h"

#include <array>
#include <span>

#include <glm/vec3.hpp>

namespace engine {

/// How loudness falls off between a voice's min and max distance.
enum class AudioRolloff {
  Linear,       ///< 1 at min distance, 0 at max distance and beyond
  Logarithmic,  ///< min / distance, held at its max-distance value beyond max distance
  Custom,       ///< a piecewise-linear curve over distance / max distance
};

/// One point of a custom roll-off curve: `distance` as a fraction of the max distance (0..1).
struct RolloffKey {
  float distance = 0.f;
  float gain = 1.f;
};

/// A custom roll-off curve of at most kMaxKeys points, stored inline so voices never allocate.
class RolloffCurve {
 public:
  static constexpr int kMaxKeys = 8;

  /// Starts as a straight line from gain 1 at the listener to 0 at the max distance.
  RolloffCurve();
  /// Replaces the keys; refuses (logs, returns false, keeps the old curve) unless there are 1..kMaxKeys
  /// keys with distances ascending in 0..1 and gains in 0..1.
  bool set(std::span<const RolloffKey> keys);
  /// Gain at `fraction` of the max distance; flat before the first key and after the last.
  float evaluate(float fraction) const;
  std::span<const RolloffKey> keys() const { return {keys_.data(), static_cast<size_t>(count_)}; }

 private:
  std::array<RolloffKey, kMaxKeys> keys_{};
  int count_ = 0;
};

/// Everything about a voice's placement in the world.
struct SpatialSettings {
  glm::vec3 position{0.f, 0.f, 0.f};
  float blend = 0.f;  ///< 0: plain 2D at the listener; 1: fully positional
  float minDistance = 1.f;
  float maxDistance = 500.f;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  RolloffCurve curve;
};

/// What OpenAL is told for one voice: a gain factor and a listener-relative unit direction
/// (zero at the listener, i.e. centred 2D).
struct SpatialMix {
  float gain = 1.f;
  glm::vec3 direction{0.f, 0.f, 0.f};
};

/// Loudness factor in 0..1 at `distance` for the given roll-off.
float distanceAttenuation(const SpatialSettings& settings, float distance);

/// Distance attenuation and panning direction for a voice heard by `listener`. The blend mixes the
/// 2D and 3D results: gain lerps from 1 to the attenuation, and the direction turns from straight
/// ahead (which pans like a centred 2D sound) to the true direction, so there is no jump at 0 or 1.
SpatialMix computeSpatialMix(const ListenerPose& listener, const SpatialSettings& settings);

}  // namespace engine
