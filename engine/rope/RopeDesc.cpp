/*
 * Builds evenly spaced chains of particles and checks any description before a rope is made from
 * it. The builder does not reject bad masses or lengths itself: a zero total mass yields an
 * infinite inverse mass and coinciding ends yield zero rest lengths, both of which validate() then
 * reports.
 */
#include "engine/rope/RopeDesc.h"

#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/rope/RopeBounds.h"

namespace engine {
namespace {

// Uses %g because std::to_string prints six fixed decimals, which would show a tiny value such as
// 1e-9 as zero in an error message.
std::string number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}


}  // namespace

RopeDesc RopeDesc::straight(const glm::vec3& from, const glm::vec3& to, int particleCount, float totalMass,
                            float radius, float compliance) {
  RopeDesc desc;
  if (particleCount <= 0) return desc;  // validate() reports the empty rope
  // The reciprocal of each particle's share: 5 particles and 2 kg make 0.4 kg each, so 2.5 per kg.
  const float inverseMass = static_cast<float>(particleCount) / totalMass;
  desc.particles.resize(static_cast<size_t>(particleCount));
  for (int i = 0; i < particleCount; ++i) {
    // A lone particle sits at `from`; without the special case it would compute 0 / 0.
    const float t = particleCount == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(particleCount - 1);
    RopeParticle& p = desc.particles[static_cast<size_t>(i)];
    p.position = from + (to - from) * t;
    p.previous = p.position;
    p.inverseMass = inverseMass;
    p.radius = radius;
  }
  for (int i = 0; i + 1 < particleCount; ++i) {
    const auto& a = desc.particles[static_cast<size_t>(i)].position;
    const auto& b = desc.particles[static_cast<size_t>(i + 1)].position;
    // Measured between the stored positions rather than computed from the total, so the new rope
    // starts with no stretch from rounding.
    desc.elements.push_back({i, i + 1, glm::distance(a, b), compliance, false});
  }
  return desc;
}

std::string RopeDesc::validate() const {
  if (particles.empty()) return "it has no particles";
  const int count = static_cast<int>(particles.size());
  for (int i = 0; i < count; ++i) {
    const RopeParticle& p = particles[static_cast<size_t>(i)];
    const std::string where = "particle " + std::to_string(i) + ": ";
    if (!ropeFinite(p.position) || !ropeFinite(p.velocity)) return where + "position or velocity is not finite";
    // The finite test is needed beside the sign test, since NaN < 0 is false and would pass. Zero
    // is accepted: it pins the particle.
    if (!std::isfinite(p.inverseMass) || p.inverseMass < 0.0f) {
      return where + "inverse mass " + number(p.inverseMass) + " must be finite and >= 0";
    }
    if (!std::isfinite(p.radius) || p.radius < 0.0f) return where + "radius " + number(p.radius) + " must be >= 0";
  }
  for (size_t e = 0; e < elements.size(); ++e) {
    const RopeElement& el = elements[e];
    const std::string where = "element " + std::to_string(e) + ": ";
    if (el.first < 0 || el.first >= count || el.second < 0 || el.second >= count) {
      return where + "particles " + std::to_string(el.first) + "-" + std::to_string(el.second) +
             " out of range (the rope has " + std::to_string(count) + " particles)";
    }
    // The rope is a chain: element e joins particles e and e+1.
    if (el.first != static_cast<int>(e) || el.second != static_cast<int>(e) + 1) {
      return where + "joins particles " + std::to_string(el.first) + "-" + std::to_string(el.second) +
             ", expected " + std::to_string(e) + "-" + std::to_string(e + 1);
    }
    // Strictly positive, because layOutAtRest() divides by the summed rest lengths.
    if (!std::isfinite(el.restLength) || el.restLength <= 0.0f) {
      return where + "rest length " + number(el.restLength) + " must be > 0";
    }
    if (!std::isfinite(el.compliance) || el.compliance < 0.0f) {
      return where + "compliance " + number(el.compliance) + " must be >= 0";
    }
  }
  return {};
}

}  // namespace engine
