/*
 * Emits particles in a cone and moves them through game time. play() resets the clock and fires
 * the burst; simulate() then adds the steady rate, ends or restarts the cycle, moves the live
 * particles and drops the expired ones. Burst and rate both go through emit(), which stops at the
 * capacity.
 */
#include "engine/graphics/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"

namespace engine {

namespace {
size_t capacityOf(int maxParticles) {
  return static_cast<size_t>(std::clamp(maxParticles, 1, ParticleSystem::kMaxParticles));
}
}  // namespace

void ParticleSystem::awake() {
  particles_.clear();
  particles_.reserve(capacityOf(maxParticles));
  // The seed depends only on the slot, so a system in the same slot repeats the same sequence.
  rng_.seed(static_cast<uint32_t>(handle().slot * 2654435761u));
  if (playOnAwake) play();
}

void ParticleSystem::onEnable() { GraphicsSystem::require(world()).add(*this); }
void ParticleSystem::onDisable() {
  if (GraphicsSystem* g = world().system<GraphicsSystem>()) g->remove(*this);
}

void ParticleSystem::play() {
  playing_ = true;
  elapsed_ = 0.0f;
  emitDebt_ = 0.0f;
  emit(burstCount);
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::emit(int count) {
  if (count <= 0 || !awoken()) return;
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const glm::vec3 origin = transform().position();
  glm::vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(transform().transformDirection(direction))
                                                  : glm::vec3(0, 1, 0);
  const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  // An orthonormal frame around the axis for sampling the cone.
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  // The helper switches when the axis is near vertical, since the cross product of near-parallel
  // vectors has almost no length to normalize.
  const glm::vec3 t1 = glm::normalize(glm::cross(axis, helper));
  const glm::vec3 t2 = glm::cross(axis, t1);
  for (int i = 0; i < count; ++i) {
    if (particles_.size() >= capacityOf(maxParticles)) break;
    // Drawing the cosine evenly between cosMax and 1 spreads directions evenly over the cone's
    // solid angle: a spread of 60 gives 0.5 to 1, and 180 gives -1 to 1.
    const float cosT = 1.0f - u(rng_) * (1.0f - cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = u(rng_) * 6.2831853f;
    const glm::vec3 dir = axis * cosT + (t1 * std::cos(phi) + t2 * std::sin(phi)) * sinT;
    Live p;
    p.position = origin;
    p.velocity = dir * startSpeed * (0.6f + 0.4f * u(rng_));
    p.color = palette.empty() ? startColor : palette[static_cast<size_t>(u(rng_) * palette.size()) % palette.size()];
    p.age = 0.0f;
    p.life = startLifetime * (0.75f + 0.5f * u(rng_));
    p.size = startSize * (0.7f + 0.6f * u(rng_));
    p.spin = u(rng_) * 6.2831853f;
    particles_.push_back(p);
  }
  live_ = particles_.size();
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  if (playing_) {
    elapsed_ += dt;
    if (rateOverTime > 0.0f) {
      // Whole particles are emitted and the fraction is carried over: at 30 per second and steps
      // of 1/60, the debt grows by 0.5 and one particle comes out every second step.
      emitDebt_ += rateOverTime * dt;
      const int n = static_cast<int>(emitDebt_);
      emitDebt_ -= static_cast<float>(n);
      emit(n);
    }
    if (elapsed_ >= duration) {
      if (looping) {
        elapsed_ = 0.0f;
        emit(burstCount);
      } else {
        playing_ = false;
      }
    }
  }
  const glm::vec3 g(0.0f, -9.81f * gravityModifier, 0.0f);
  for (Live& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    // The inner min keeps the factor from going below 0, so a long step halts a particle instead
    // of reversing it.
    p.velocity *= 1.0f - std::min(1.0f, 0.6f * dt);  // a little air drag keeps confetti floaty
    p.position += p.velocity * dt;
    p.spin += dt * 4.0f;
  }
  std::erase_if(particles_, [](const Live& p) { return p.age >= p.life; });
  live_ = particles_.size();
}

}  // namespace engine
