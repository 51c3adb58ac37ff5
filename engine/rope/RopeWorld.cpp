#include "engine/rope/RopeWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/rope/RopeBodyLink.h"
#include "engine/rope/RopeSimulation.h"

namespace engine {
namespace {

constexpr int kMaxSubsteps = 64;
constexpr int kMaxIterations = 8;
/// m (and rad): how far the space may seem to move before its ropes are carried along.
constexpr float kSpaceTolerance = 1e-5f;

std::string number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool usable(const RopeCollider& c) {
  const bool sizes = std::isfinite(c.radius) && c.radius >= 0.0f && std::isfinite(c.halfHeight) &&
                     c.halfHeight >= 0.0f && finite(c.halfExtents) && c.halfExtents.x >= 0.0f &&
                     c.halfExtents.y >= 0.0f && c.halfExtents.z >= 0.0f;
  const bool turn = std::isfinite(c.rotation.w) && std::isfinite(c.rotation.x) && std::isfinite(c.rotation.y) &&
                    std::isfinite(c.rotation.z) && glm::dot(c.rotation, c.rotation) > 0.5f;
  return sizes && turn && finite(c.center) && std::isfinite(c.friction);
}

}  // namespace

RopeWorld::RopeWorld(const RopeSettings& settings) {
  ropes_.reserve(8);
  proxies_.reserve(8);
  colliders_.reserve(64);
  setSettings(settings);
}

RopeWorld::~RopeWorld() { clearRopes(); }

void RopeWorld::clearRopes() {
  for (RopeSimulation* rope : ropes_) rope->world_ = nullptr;
  ropes_.clear();
}

bool RopeWorld::setSettings(const RopeSettings& settings) {
  if (settings.substeps < 1 || settings.substeps > kMaxSubsteps) {
    Log::error("rope world: substeps " + std::to_string(settings.substeps) + " is outside 1.." +
               std::to_string(kMaxSubsteps));
    return false;
  }
  if (settings.iterations < 1 || settings.iterations > kMaxIterations) {
    Log::error("rope world: iterations " + std::to_string(settings.iterations) + " is outside 1.." +
               std::to_string(kMaxIterations));
    return false;
  }
  if (!std::isfinite(settings.damping) || settings.damping < 0.0f) {
    Log::error("rope world: damping " + number(settings.damping) + " must be finite and >= 0");
    return false;
  }
  if (!std::isfinite(settings.maxDepenetrationSpeed) || settings.maxDepenetrationSpeed <= 0.0f) {
    Log::error("rope world: maxDepenetrationSpeed " + number(settings.maxDepenetrationSpeed) +
               " must be finite and > 0");
    return false;
  }
  if (!finite(settings.gravity)) {
    Log::error("rope world: gravity is not finite");
    return false;
  }
  settings_ = settings;
  return true;
}

void RopeWorld::addRope(RopeSimulation& rope) {
  if (rope.world_ == this) return;
  if (rope.world_ != nullptr) rope.world_->removeRope(rope);
  ropes_.push_back(&rope);
  rope.world_ = this;
}

void RopeWorld::removeRope(RopeSimulation& rope) {
  const auto it = std::find(ropes_.begin(), ropes_.end(), &rope);
  if (it == ropes_.end()) return;
  ropes_.erase(it);
  rope.world_ = nullptr;
}

void RopeWorld::setSpacePose(const RopePose& pose) {
  // Re-parenting with the world placement kept gives it back only up to rounding; a change that
  // small is no move. It is not lost: space_ stays, so the next pose is measured from it.
  const float turned = 2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(pose.rotation, space_.rotation))));
  if (glm::distance(pose.position, space_.position) <= kSpaceTolerance && turned <= kSpaceTolerance) {
    return;
  }
  const glm::quat turn = glm::normalize(pose.rotation * glm::conjugate(space_.rotation));
  for (RopeSimulation* rope : ropes_) {
    for (RopeParticle& p : rope->particles_) {
      p.position = pose.position + turn * (p.position - space_.position);
      p.previous = pose.position + turn * (p.previous - space_.position);
      p.velocity = turn * p.velocity;
    }
  }
  space_ = pose;
}

void RopeWorld::step(float dt, std::span<const RopeCollider> colliders) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  const int substeps = settings_.substeps;
  const float h = dt / static_cast<float>(substeps);

  colliders_.clear();
  bool skipped = false;
  for (const RopeCollider& c : colliders) {
    if ((c.layers & settings_.collisionMask) == 0) continue;
    if (!usable(c)) {
      skipped = true;
      continue;
    }
    colliders_.push_back(prepareRopeCollider(c));
  }
  if (skipped && !warnedBadCollider_) {
    warnedBadCollider_ = true;
    Log::warning("rope world: skipping colliders with a negative or non-finite size, position or rotation");
  }

  proxies_.clear();
  for (RopeSimulation* rope : ropes_) rope->beginStep(*this, dt);
  for (int s = 0; s < substeps; ++s) {
    predictProxies(h, dt, s == 0);
    const float t = s + 1 == substeps ? 1.0f : static_cast<float>(s + 1) / static_cast<float>(substeps);
    for (RopeSimulation* rope : ropes_) rope->substep(*this, h, t);
    finishProxySubstep(h);
  }
  handBackImpulses(dt);
  for (RopeSimulation* rope : ropes_) rope->endStep();
}

int RopeWorld::acquireProxy(RopeBodyLink* link) {
  for (size_t i = 0; i < proxies_.size(); ++i) {
    if (proxies_[i].link == link) return static_cast<int>(i);
  }
  RopeBodyProxy b;
  b.link = link;
  const float inverseMass = link->inverseMass();
  b.inverseMass = std::isfinite(inverseMass) && inverseMass > 0.0f ? inverseMass : 0.0f;
  b.gravity = link->usesGravity();
  b.startPosition = link->position();
  b.startVelocity = link->velocity();
  b.startRotation = glm::normalize(link->rotation());
  b.startAngularVelocity = link->angularVelocity();
  if (b.dynamic()) {
    b.inverseInertia = link->inverseInertiaWorld();
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) b.turns = b.turns || b.inverseInertia[c][r] != 0.0f;
    }
  }
  b.valid = finite(b.startPosition) && finite(b.startVelocity) && finite(b.startAngularVelocity) &&
            std::isfinite(b.startRotation.w) && std::isfinite(b.startRotation.x) &&
            std::isfinite(b.startRotation.y) && std::isfinite(b.startRotation.z) && finite(b.inverseInertia[0]) &&
            finite(b.inverseInertia[1]) && finite(b.inverseInertia[2]);
  if (!b.valid) {
    // Nothing of it can be trusted: the rope lets go of it for this step.
    b.inverseMass = 0.0f;
    b.inverseInertia = glm::mat3(0.0f);
    b.turns = false;
    if (!warnedBadBody_) {
      warnedBadBody_ = true;
      Log::warning("rope world: a body's position, rotation or velocity is not finite; the rope lets go of it");
    }
  }
  b.position = b.startPosition;
  b.velocity = b.startVelocity;
  b.rotation = b.startRotation;
  b.angularVelocity = b.startAngularVelocity;
  proxies_.push_back(b);
  return static_cast<int>(proxies_.size() - 1);
}

void RopeWorld::predictProxies(float h, float dt, bool first) {
  for (RopeBodyProxy& b : proxies_) {
    if (!b.valid) continue;
    if (first) {
      // The physics step gives the body its whole step of gravity at once, then moves it; the
      // proxy does the same so that a body the rope does not pull gets no impulse at all.
      b.velocity = b.startVelocity;
      if (b.dynamic() && b.gravity) b.velocity += settings_.gravity * dt;
      b.angularVelocity = b.startAngularVelocity;
    }
    b.previous = b.position;
    b.previousRotation = b.rotation;
    b.position += b.velocity * h;
    if (b.angularVelocity != glm::vec3(0.0f)) {
      const glm::quat spin(0.0f, b.angularVelocity.x, b.angularVelocity.y, b.angularVelocity.z);
      b.rotation = glm::normalize(b.rotation + (0.5f * h) * (spin * b.rotation));
    }
  }
}

void RopeWorld::finishProxySubstep(float h) {
  for (RopeBodyProxy& b : proxies_) {
    if (!b.dynamic()) continue;
    b.velocity = (b.position - b.previous) / h;
    if (b.turns) {
      glm::quat delta = b.rotation * glm::conjugate(b.previousRotation);
      if (delta.w < 0.0f) delta = -delta;
      b.angularVelocity = glm::vec3(delta.x, delta.y, delta.z) * (2.0f / h);
    }
    b.weightedLinear += b.receivedLinear;
    b.weightedAngular += b.receivedAngular;
  }
}

void RopeWorld::handBackImpulses(float dt) {
  for (RopeBodyProxy& b : proxies_) {
    if (!b.dynamic()) continue;
    if (b.weightedLinear == glm::vec3(0.0f) && b.weightedAngular == glm::vec3(0.0f)) continue;
    b.link->applyImpulse(b.weightedLinear / dt, b.startPosition);
    if (b.turns) b.link->applyAngularImpulse(b.weightedAngular / dt);
  }
}

}  // namespace engine
