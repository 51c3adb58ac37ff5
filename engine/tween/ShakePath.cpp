/*
 * Builds a random zigzag around zero and reads offsets from it. build() lays the points out evenly
 * over the shake, with zero at both ends, and sample() interpolates between the two neighbours of
 * the requested progress. All randomness is used up in build(), so sampling the same progress
 * again gives the same offset until the next build.
 */
#include "engine/tween/ShakePath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace engine {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A uniform height together with a uniform angle spreads directions evenly over the sphere. The
// max() keeps rounding from putting a negative number under the root.
glm::vec3 randomUnit(std::mt19937& rng) {
  std::uniform_real_distribution<float> z(-1.0f, 1.0f);
  std::uniform_real_distribution<float> phi(0.0f, kTwoPi);
  const float zz = z(rng);
  const float a = phi(rng);
  const float r = std::sqrt(std::max(0.0f, 1.0f - zz * zz));
  return {r * std::cos(a), r * std::sin(a), zz};
}

/// A random unit vector perpendicular to the unit vector `n`.
glm::vec3 randomPerpendicular(std::mt19937& rng, const glm::vec3& n) {
  // The helper axis must not be nearly parallel to n, or the cross product would be close to zero
  // and could not be normalized.
  const glm::vec3 helper = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  const glm::vec3 u = glm::normalize(glm::cross(n, helper));
  const glm::vec3 v = glm::cross(n, u);
  std::uniform_real_distribution<float> phi(0.0f, kTwoPi);
  const float a = phi(rng);
  return u * std::cos(a) + v * std::sin(a);
}

}  // namespace

void ShakePath::build(std::mt19937& rng, float duration, float strength, int vibrato, float randomnessDegrees,
                      bool fadeOut) {
  // 10 changes per second over 0.5 s give 5 segments and 6 points. The minimum of two leaves at
  // least one point between the zero ends.
  const int segments = std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
  const float spread = glm::radians(std::clamp(randomnessDegrees, 0.0f, 180.0f));
  std::uniform_real_distribution<float> turn(-spread, spread);

  points_.clear();
  points_.reserve(static_cast<size_t>(segments) + 1);
  points_.emplace_back(0.0f);
  glm::vec3 dir = randomUnit(rng);
  for (int k = 1; k < segments; ++k) {
    if (k > 1) {
      // Mostly reverse, then tilt by up to the randomness: this is what reads as a shake.
      const glm::vec3 back = -dir;
      const float a = turn(rng);
      dir = glm::normalize(back * std::cos(a) + randomPerpendicular(rng, back) * std::sin(a));
    }
    // With 5 segments and fading, the inner points reach 0.8, 0.6, 0.4 and 0.2 of the strength.
    const float reach = fadeOut ? strength * (1.0f - static_cast<float>(k) / static_cast<float>(segments)) : strength;
    points_.push_back(dir * reach);
  }
  points_.emplace_back(0.0f);
}

glm::vec3 ShakePath::sample(float t) const {
  if (points_.size() < 2) return glm::vec3(0.0f);
  const size_t segments = points_.size() - 1;
  const float clamped = std::clamp(t, 0.0f, 1.0f);
  if (clamped >= 1.0f) return points_.back();
  const float x = clamped * static_cast<float>(segments);
  // Rounding in the product could reach the segment count itself; the limit keeps i + 1 a valid
  // index.
  const size_t i = std::min(static_cast<size_t>(x), segments - 1);
  const float f = x - static_cast<float>(i);
  return points_[i] + (points_[i + 1] - points_[i]) * f;
}

}  // namespace engine
