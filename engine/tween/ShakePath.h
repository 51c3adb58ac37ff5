#pragma once

#include <random>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

/// The offsets of a position shake: a chain of random points around zero, one per change of
/// direction, sampled piecewise linearly. Zero at both ends, so a finished shake rests exactly
/// where it started; no point is farther from zero than the strength.
class ShakePath {
 public:
  /// Replaces the points with a new chain: `vibrato` changes per second over `duration` (at least
  /// two segments), each change turned away from the opposite of the last direction by up to
  /// `randomnessDegrees` (0: a strict back-and-forth, 180: any direction). With `fadeOut` the
  /// distance shrinks linearly to zero towards the end. Keeps its storage for the next build.
  void build(std::mt19937& rng, float duration, float strength, int vibrato, float randomnessDegrees, bool fadeOut);

  /// Room for `points` points, so that builds up to that many allocate nothing.
  void reserve(size_t points) { points_.reserve(points); }

  /// Offset at progress `t` of the whole shake (clamped to [0, 1]).
  glm::vec3 sample(float t) const;

  /// The chain, first and last point zero; empty before the first build.
  const std::vector<glm::vec3>& points() const { return points_; }

 private:
  std::vector<glm::vec3> points_;
};

}  // namespace engine
