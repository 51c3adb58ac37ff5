#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

/// Billboard particles in world space: a burst at play and/or a steady rate, each with a life,
/// a start speed within a cone around `direction`, gravity, and a size that shrinks over its
/// life. Simulated in game time. Capacity is fixed at awake, so running it allocates nothing.
class ParticleSystem final : public Component {
 public:
  int burstCount = 20;
  float rateOverTime = 0.0f;      ///< particles per second while playing
  float duration = 1.0f;          ///< seconds of emission per play
  bool looping = false;
  bool playOnAwake = false;
  float startLifetime = 1.0f;
  float startSpeed = 3.0f;
  float startSize = 0.15f;
  float endSizeFactor = 0.0f;     ///< size at the end of a life, as a share of the start size
  float gravityModifier = 1.0f;   ///< times 9.81 downwards
  float spread = 180.0f;          ///< half-angle of the emission cone, degrees (180: all round)
  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  glm::vec4 startColor{1.0f};
  /// When not empty, each particle takes one of these colours instead (confetti).
  std::vector<glm::vec4> palette;
  bool square = false;
  int maxParticles = 200;  ///< live particles at most, 1 to kMaxParticles
  /// The most particles one system may hold (content asking for more does not load).
  static constexpr int kMaxParticles = 10000;

  void play();
  /// Stops emitting; live particles finish their lives.
  void stop();
  bool isPlaying() const { return playing_; }
  /// Playing or with live particles.
  bool isAlive() const { return playing_ || live_ > 0; }
  void setStartColor(const glm::vec4& c) { startColor = c; }
  size_t liveCount() const { return live_; }

  struct Live {
    glm::vec3 position;
    glm::vec3 velocity;
    glm::vec4 color;
    float age;
    float life;
    float size;
    float spin;
  };
  const std::vector<Live>& particles() const { return particles_; }
  /// Advances by `dt` seconds of game time (the graphics system calls it every frame).
  void simulate(float dt);

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void emit(int count);

  std::vector<Live> particles_;
  size_t live_ = 0;
  bool playing_ = false;
  float elapsed_ = 0.0f;
  float emitDebt_ = 0.0f;
  std::mt19937 rng_{12345};
};

}  // namespace engine
