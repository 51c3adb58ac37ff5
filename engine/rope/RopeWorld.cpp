#include "engine/rope/RopeWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/rope/RopeBodyLink.h"
#include "engine/rope/RopeBounds.h"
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

bool usable(const RopeCollider& c) {
  const bool sizes = std::isfinite(c.radius) && c.radius >= 0.0f && std::isfinite(c.halfHeight) &&
                     c.halfHeight >= 0.0f && ropeFinite(c.halfExtents) && c.halfExtents.x >= 0.0f &&
                     c.halfExtents.y >= 0.0f && c.halfExtents.z >= 0.0f;
  return sizes && ropeUsablePlace(c.center, c.rotation) && std::isfinite(c.friction);
}

}  // namespace

RopeWorld::RopeWorld(const RopeSettings& settings) {
  ropes_.reserve(8);
  proxies_.reserve(8);
  memory_.reserve(8);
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
  if (!std::isfinite(settings.maxAnchorSpeed) || settings.maxAnchorSpeed <= 0.0f) {
    Log::error("rope world: maxAnchorSpeed " + number(settings.maxAnchorSpeed) + " must be finite and > 0");
    return false;
  }
  if (!ropeFinite(settings.gravity)) {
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
    // Where static ties hold their particles moves with them: a target that moved along with the
    // space is where its particles already are.
    for (const auto& tie : rope->ties_) {
      RopePose& held = tie->previousPose_;
      held = {pose.position + turn * (held.position - space_.position), glm::normalize(turn * held.rotation)};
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
  for (RopeSimulation* rope : ropes_) rope->beginStep(*this, dt, h);
  for (RopeSimulation* rope : ropes_) rope->settleBodies(*this, dt);
  for (RopeBodyProxy& b : proxies_) {
    // A settling turn counts once (it moves the body's place), not as a turning speed.
    b.weightedAngular += b.receivedAngular;
    b.receivedAngular = glm::vec3(0.0f);
  }
  for (int s = 0; s < substeps; ++s) {
    predictProxies(h, s == 0);
    const float t = s + 1 == substeps ? 1.0f : static_cast<float>(s + 1) / static_cast<float>(substeps);
    for (RopeSimulation* rope : ropes_) rope->substep(*this, h, t, dt);
    finishProxySubstep(h);
  }
  handBackImpulses(dt);
  for (RopeSimulation* rope : ropes_) rope->endStep();
  ++steps_;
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
  b.valid = ropeUsablePlace(b.startPosition, b.startRotation) && ropeFinite(b.startVelocity) &&
            ropeFinite(b.startAngularVelocity) && glm::length(b.startVelocity) <= kRopeFastest &&
            glm::length(b.startAngularVelocity) <= kRopeFastest && ropeFinite(b.inverseInertia[0]) &&
            ropeFinite(b.inverseInertia[1]) && ropeFinite(b.inverseInertia[2]);
  if (!b.valid) {
    // Nothing of it can be trusted: the rope lets go of it for this step.
    b.inverseMass = 0.0f;
    b.inverseInertia = glm::mat3(0.0f);
    b.turns = false;
    if (!warnedBadBody_) {
      warnedBadBody_ = true;
      Log::warning("rope world: a body's position, rotation or velocity is not finite or out of all bounds; "
                   "the rope lets go of it");
    }
  }
  if (b.dynamic()) {
    for (const BodyMemory& m : memory_) {
      if (m.link == link && m.step + 1 == steps_) b.lead = m.lead;
    }
  }
  b.position = b.startPosition;
  b.velocity = b.startVelocity;
  b.rotation = b.startRotation;
  b.angularVelocity = b.startAngularVelocity;
  proxies_.push_back(b);
  return static_cast<int>(proxies_.size() - 1);
}

void RopeWorld::forgetLead(int proxy) { proxies_[static_cast<size_t>(proxy)].lead = glm::vec3(0.0f); }

void RopeWorld::predictProxies(float h, bool first) {
  for (RopeBodyProxy& b : proxies_) {
    if (!b.valid) continue;
    if (first) {
      b.velocity = b.startVelocity + b.lead;
      b.angularVelocity = b.startAngularVelocity;
    }
    // Gravity acts on the proxy substep by substep, as on the particles: the rope and the body
    // move under one integrator, which keeps a swing's energy.
    if (b.dynamic() && b.gravity) b.velocity += settings_.gravity * h;
    b.previous = b.position;
    b.previousRotation = b.rotation;
    b.position += b.velocity * h;
    b.predicted = b.position;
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
    b.weightedAngular += b.receivedAngular;
  }
}

// The impulse puts the body where the proxy ended: its physics step then moves it there, and it
// has the step's average velocity. What the proxy's last substep had beyond that average is
// carried into the next step (the lead). A body tied to the rope always moves this way, pulled or
// not, so that it and the particles on it follow one integrator.
void RopeWorld::handBackImpulses(float dt) {
  const float g = glm::length(settings_.gravity);
  for (RopeBodyProxy& b : proxies_) {
    if (!b.dynamic()) continue;
    const glm::vec3 average = (b.position - b.startPosition) / dt;
    glm::vec3 change = average - b.startVelocity - (b.gravity ? settings_.gravity * dt : glm::vec3(0.0f));
    glm::vec3 lead = b.velocity - average;
    glm::vec3 angular = b.weightedAngular / dt;
    // At most: stop the body, and throw it at the fastest speed the rope is meant to give.
    const float limit = glm::length(b.startVelocity + settings_.gravity * dt) + settings_.maxAnchorSpeed + g * dt;
    const float size = glm::length(change);
    if (size > limit) {
      const float keep = limit / size;
      change *= keep;
      angular *= keep;
      lead = glm::vec3(0.0f);  // the body will not be where the proxy is; start afresh from it
    }
    if (!ropeFinite(change) || !ropeFinite(angular) || !ropeFinite(lead)) {
      if (!warnedBadImpulse_) {
        warnedBadImpulse_ = true;
        Log::warning("rope world: the rope's pull on a body is not finite; the body gets none of it");
      }
      continue;
    }
    remember(b, lead);
    if (change != glm::vec3(0.0f)) b.link->applyImpulse(change / b.inverseMass, b.startPosition);
    if (b.turns && angular != glm::vec3(0.0f)) b.link->applyAngularImpulse(angular);
  }
}

void RopeWorld::remember(const RopeBodyProxy& body, const glm::vec3& lead) {
  BodyMemory* slot = nullptr;
  for (BodyMemory& m : memory_) {
    if (m.link == body.link || (slot == nullptr && m.step + 1 < steps_)) slot = &m;  // own slot, or a stale one
    if (m.link == body.link) break;
  }
  if (slot == nullptr) {
    memory_.push_back({});
    slot = &memory_.back();
  }
  *slot = {body.link, lead, steps_};
}

}  // namespace engine
