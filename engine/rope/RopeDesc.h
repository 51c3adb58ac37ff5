#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/rope/RopeElement.h"
#include "engine/rope/RopeParticle.h"

namespace engine {

/// What a rope is made of when it is created: its particles and its elements, element 0 first.
/// The rope is a chain: element e joins particles e and e+1.
struct RopeDesc {
  /// Most particles one rope may have (content asking for more does not load).
  static constexpr int kMaxParticles = 4096;

  /// Names the rope in log lines.
  std::string name = "rope";
  std::vector<RopeParticle> particles;
  std::vector<RopeElement> elements;

  /// `particleCount` particles (1 to kMaxParticles; otherwise none, which validate() reports)
  /// evenly spaced from `from` to `to` (particle 0 at `from`), each of totalMass / particleCount
  /// kg, and element i joining particles i and i+1 at their spacing.
  static RopeDesc straight(const glm::vec3& from, const glm::vec3& to, int particleCount, float totalMass,
                           float radius, float compliance = 0.0f);

  /// Empty when the description can be simulated, else the first problem, naming the particle or
  /// element and the value.
  std::string validate() const;
};

}  // namespace engine
