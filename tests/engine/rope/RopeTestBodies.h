/*
 * Stands in for a physics engine, with bodies integrated by hand and a ready-made rope, so that
 * rope coupling can be tested on plain numbers. A rope reads a body's state through the link
 * interface and pushes back through applyImpulse, which changes velocities only. Positions and
 * rotations move when the test calls integrate, with the same time step it gives the rope world.
 * The bodies and the energy sum share one gravity constant.
 */
#pragma once

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/rope/RopeBodyLink.h"
#include "engine/rope/RopeSimulation.h"
#include "engine/rope/RopeWorld.h"

namespace engine::ropetest {

inline constexpr float kStep = 0.02f;
inline const glm::vec3 kGravity{0.0f, -9.81f, 0.0f};

/// A point mass integrated the way the physics step integrates bodies (velocity, then position).
/// Mass 0 makes it kinematic: it keeps its velocity and ignores impulses.
class PointMassBody : public RopeBodyLink {
 public:
  PointMassBody(const glm::vec3& position, float mass) : position_(position), mass_(mass) {}

  glm::vec3 position() const override { return position_; }
  glm::vec3 velocity() const override { return velocity_; }
  // An inverse mass of zero means infinite mass. The test also keeps a mass of 0 from being
  // divided by.
  float inverseMass() const override { return mass_ > 0.0f ? 1.0f / mass_ : 0.0f; }
  bool usesGravity() const override { return gravity_; }
  void applyImpulse(const glm::vec3& impulse, const glm::vec3&) override {
    // Counted before the mass check, so impulses sent to a kinematic body are counted too,
    // although they move nothing.
    ++impulseCalls;
    if (mass_ > 0.0f) velocity_ += impulse / mass_;
  }

  void integrate(float dt) {
    // Velocity has to change first: from rest, one step of 0.02 gives -0.1962 and then a drop of
    // 0.003924, where the other order would give no drop yet.
    if (mass_ > 0.0f && gravity_) velocity_ += kGravity * dt;
    position_ += velocity_ * dt;
  }

  void setVelocity(const glm::vec3& v) { velocity_ = v; }
  void setGravity(bool on) { gravity_ = on; }
  float mass() const { return mass_; }

  int impulseCalls = 0;

 private:
  glm::vec3 position_;
  glm::vec3 velocity_{0.0f};
  float mass_;
  bool gravity_ = true;
};

/// A box-shaped rigid body with rotation, damped like a physics body, for the angular coupling.
class RigidBoxBody : public RopeBodyLink {
 public:
  RigidBoxBody(const glm::vec3& position, float mass, const glm::vec3& halfExtents) : position_(position), mass_(mass) {
    const glm::vec3 s = halfExtents * 2.0f;
    // Inertia of a solid box about its own axes, from full side lengths. Mass 12 with half extents
    // 0.5, 1, 1.5 has sides 1, 2, 3 and gives 13, 10, 5.
    inertia_ = mass / 12.0f * glm::vec3(s.y * s.y + s.z * s.z, s.x * s.x + s.z * s.z, s.x * s.x + s.y * s.y);
  }

  glm::vec3 position() const override { return position_; }
  glm::vec3 velocity() const override { return velocity_; }
  // The mass must be above zero, as this body has no kinematic case.
  float inverseMass() const override { return 1.0f / mass_; }
  glm::quat rotation() const override { return rotation_; }
  glm::vec3 angularVelocity() const override { return angular_; }
  glm::mat3 inverseInertiaWorld() const override {
    const glm::mat3 r = glm::mat3_cast(rotation_);
    glm::mat3 d(0.0f);
    d[0][0] = 1.0f / inertia_.x;
    d[1][1] = 1.0f / inertia_.y;
    d[2][2] = 1.0f / inertia_.z;
    // The inertia is diagonal only in the box's own axes, so it is turned into world axes with the
    // current rotation. The transpose of a rotation matrix is its inverse.
    return r * d * glm::transpose(r);
  }
  void applyImpulse(const glm::vec3& impulse, const glm::vec3& point) override {
    velocity_ += impulse / mass_;
    // Only the part of the impulse across the lever arm adds spin; an impulse at the centre adds
    // none.
    angular_ += inverseInertiaWorld() * glm::cross(point - position_, impulse);
  }
  void applyAngularImpulse(const glm::vec3& impulse) override { angular_ += inverseInertiaWorld() * impulse; }

  void integrate(float dt) {
    velocity_ += kGravity * dt;
    // Dividing keeps the factor between 0 and 1 for any positive step, so damping cannot reverse
    // the motion. With 0.5 and a step of 0.02 it is 1 / 1.01.
    velocity_ *= 1.0f / (1.0f + dt * linearDamping);
    angular_ *= 1.0f / (1.0f + dt * angularDamping);
    position_ += velocity_ * dt;
    const float speed = glm::length(angular_);
    // A body at rest has no axis to turn about, and dividing by its zero speed would give NaN. The
    // turn goes on the left because the angular velocity is in world axes; normalizing stops
    // rounding drift.
    if (speed > 0.0f) rotation_ = glm::normalize(glm::angleAxis(speed * dt, angular_ / speed) * rotation_);
  }

  glm::vec3 worldPoint(const glm::vec3& local) const { return position_ + rotation_ * local; }

  float linearDamping = 0.5f;
  float angularDamping = 2.0f;

 private:
  glm::vec3 position_;
  glm::vec3 velocity_{0.0f};
  glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 angular_{0.0f};
  float mass_;
  glm::vec3 inertia_;
};

/// The game's rope: 30 particles 0.1 apart hanging straight down from `top`, 0.3 kg in all.
inline std::unique_ptr<RopeSimulation> makeHangingRope(const glm::vec3& top = glm::vec3(0.0f), int particles = 30) {
  // There is one gap fewer than particles: 30 of them span 2.9.
  const glm::vec3 bottom = top + glm::vec3(0.0f, -0.1f * static_cast<float>(particles - 1), 0.0f);
  return RopeSimulation::create(RopeDesc::straight(top, bottom, particles, 0.01f * static_cast<float>(particles), 0.04f));
}

/// Kinetic plus potential energy of the rope's particles (J), heights measured from y = 0.
inline float ropeEnergy(const RopeSimulation& rope) {
  float energy = 0.0f;
  for (const RopeParticle& p : rope.particles()) {
    // A particle with no inverse mass is held in place and has no finite mass to sum.
    if (p.inverseMass <= 0.0f) continue;
    const float m = 1.0f / p.inverseMass;
    // Gravity points down, so the minus makes energy grow with height: 0.01 kg at y = -1 counts as
    // -0.0981 J.
    energy += 0.5f * m * glm::dot(p.velocity, p.velocity) - m * glm::dot(kGravity, p.position);
  }
  return energy;
}

}  // namespace engine::ropetest
