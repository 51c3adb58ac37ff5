// The per-step work of one rope. Each substep: predict the free particles, place the held ones,
// then a few Gauss-Seidel passes over the distance constraints and the tethers, one over the
// colliders, then velocities from the motion (XPBD).
//
// Gauss-Seidel alone lets a rope of light particles holding a heavy body (10 kg under 30
// particles of 10 g) stretch without end: a pass moves the light particles, hardly the body.
// Tethers (long-range attachments) fix that: every particle, and every point where the rope rides
// on a body, may be no farther from the nearest fixed particle along the rope than the rope's rest
// length between them. Against a fixed anchor the tether moves only the particle or the body, so
// a body hangs at the rope's length in one projection, whatever its mass.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include "engine/rope/RopeBodyProxy.h"
#include "engine/rope/RopeSimulation.h"
#include "engine/rope/RopeWorld.h"

namespace engine {
namespace {

/// Extra room around the rope when picking the colliders that may touch it in a step (m).
constexpr float kColliderMargin = 0.01f;

float rotationAngle(const glm::quat& from, const glm::quat& to) {
  const float w = std::fabs(glm::dot(from, to));
  return 2.0f * std::acos(std::min(1.0f, w));
}

}  // namespace

void RopeSimulation::beginStep(RopeWorld& world, float dt) {
  std::fill(holder_.begin(), holder_.end(), -1);
  for (size_t ai = 0; ai < ties_.size(); ++ai) {
    RopeTie& a = *ties_[ai];
    a.holding_ = false;
    if (a.kind_ == RopeTieKind::None) continue;
    if (a.kind_ == RopeTieKind::Dynamic) {
      a.proxy_ = world.acquireProxy(a.body_);
      if (!world.proxies_[static_cast<size_t>(a.proxy_)].valid) continue;  // stays unbound until it is
      if (a.needsBind_) {
        const RopeBodyProxy& body = world.proxies_[static_cast<size_t>(a.proxy_)];
        const glm::quat toLocal = glm::conjugate(body.startRotation);
        for (size_t slot = 0; slot < a.particles_.size(); ++slot) {
          a.offsets_[slot] = toLocal * (particles_[static_cast<size_t>(a.particles_[slot])].position - body.startPosition);
        }
      }
    } else if (a.needsBind_) {
      for (size_t slot = 0; slot < a.particles_.size(); ++slot) {
        a.offsets_[slot] = a.bindPose_.inverseTransformPoint(particles_[static_cast<size_t>(a.particles_[slot])].position);
      }
      a.previousPose_ = a.bindPose_;
    }
    a.needsBind_ = false;
    a.holding_ = true;
    for (size_t slot = 0; slot < a.particles_.size(); ++slot) {
      holder_[static_cast<size_t>(a.particles_[slot])] = static_cast<int>(ai);
    }
  }

  const int count = static_cast<int>(particles_.size());
  for (int i = 0; i < count; ++i) {
    const int holder = holder_[static_cast<size_t>(i)];
    int node;
    if (holder < 0) {
      node = particles_[static_cast<size_t>(i)].inverseMass > 0.0f ? i : -1;
    } else {
      const RopeTie& a = *ties_[static_cast<size_t>(holder)];
      const bool onDynamicBody = a.kind_ == RopeTieKind::Dynamic &&
                                 world.proxies_[static_cast<size_t>(a.proxy_)].dynamic();
      node = onDynamicBody ? count + a.proxy_ : -1;
    }
    node_[static_cast<size_t>(i)] = node;
  }
  buildTethers();
  findCandidateColliders(world, dt);
}

// Walks the chain both ways from every fixed particle. A tether runs only over elements that are
// active and inextensible; a compliant element is meant to stretch.
void RopeSimulation::buildTethers() {
  tethers_.clear();  // capacity: two per particle
  const size_t count = particles_.size();
  for (int side = 0; side < 2; ++side) {
    int anchor = -1;
    float length = 0.0f;
    for (size_t step = 0; step < count; ++step) {
      const size_t i = side == 0 ? step : count - 1 - step;
      if (node_[i] == -1) {
        anchor = static_cast<int>(i);
        length = 0.0f;
        continue;
      }
      // The element between i and the particle walked just before it.
      const size_t element = side == 0 ? i - 1 : i;
      const bool linked = step > 0 && element < elements_.size() && inextensibleLink_[element] != 0;
      if (anchor >= 0 && linked) {
        length += elements_[element].restLength;
        tethers_.push_back({static_cast<int>(i), anchor, length});
      } else {
        anchor = -1;
      }
    }
  }
}

void RopeSimulation::findCandidateColliders(RopeWorld& world, float dt) {
  candidates_.clear();
  if (world.colliders_.empty()) return;
  glm::vec3 lo(FLT_MAX);
  glm::vec3 hi(-FLT_MAX);
  float maxSpeed = 0.0f;
  float maxRadius = 0.0f;
  bool any = false;
  for (size_t i = 0; i < particles_.size(); ++i) {
    if (node_[i] != static_cast<int>(i)) continue;  // held and fixed particles do not collide
    const RopeParticle& p = particles_[i];
    lo = glm::min(lo, p.position);
    hi = glm::max(hi, p.position);
    maxSpeed = std::max(maxSpeed, glm::length(p.velocity));
    maxRadius = std::max(maxRadius, p.radius);
    any = true;
  }
  if (!any) return;
  // A free particle can also be dragged along by whatever holds the rope.
  float travel = maxSpeed * dt;
  for (const auto& holder : ties_) {
    const RopeTie& a = *holder;
    if (!a.holding_) continue;
    float reach = 0.0f;
    for (const glm::vec3& offset : a.offsets_) reach = std::max(reach, glm::length(offset));
    if (a.kind_ == RopeTieKind::Static) {
      travel = std::max(travel, glm::distance(a.previousPose_.position, a.pose_.position) +
                                    rotationAngle(a.previousPose_.rotation, a.pose_.rotation) * reach);
    } else if (a.kind_ == RopeTieKind::Dynamic) {
      const RopeBodyProxy& b = world.proxies_[static_cast<size_t>(a.proxy_)];
      travel = std::max(travel, (glm::length(b.startVelocity) + glm::length(b.startAngularVelocity) * reach) * dt);
    }
  }
  const float margin = travel + glm::length(world.settings_.gravity) * dt * dt + maxRadius + kColliderMargin;
  lo -= glm::vec3(margin);
  hi += glm::vec3(margin);
  for (size_t c = 0; c < world.colliders_.size(); ++c) {
    const RopePreparedCollider& col = world.colliders_[c];
    if (glm::any(glm::lessThan(col.boundsMax, lo)) || glm::any(glm::greaterThan(col.boundsMin, hi))) continue;
    candidates_.push_back(static_cast<int>(c));
  }
}

void RopeSimulation::substep(RopeWorld& world, float h, float t) {
  const RopeSettings& settings = world.settings_;
  const float keep = std::max(0.0f, 1.0f - settings.damping * h);
  const glm::vec3 kick = settings.gravity * h;
  const int count = static_cast<int>(particles_.size());
  for (int i = 0; i < count; ++i) {
    RopeParticle& p = particles_[static_cast<size_t>(i)];
    p.previous = p.position;
    if (node_[static_cast<size_t>(i)] == i) {
      p.velocity = (p.velocity + kick) * keep;
      p.position += p.velocity * h;
    }
  }
  placeAttached(world, t);
  std::fill(lambda_.begin(), lambda_.begin() + static_cast<std::ptrdiff_t>(constraints_.size()), 0.0f);
  const float inverseH2 = 1.0f / (h * h);
  for (int iteration = 0; iteration < settings.iterations; ++iteration) {
    // Even elements, then odd ones: constraints of one colour share no particle, so a pass has no
    // chain of dependencies running the length of the rope (and runs several projections at once).
    const size_t m = constraints_.size();
    for (size_t k = 0; k < m; k += 2) projectDistance(world, k, inverseH2);
    for (size_t k = 1; k < m; k += 2) projectDistance(world, k, inverseH2);
    projectTethers(world);
  }
  collide(world, h);
  const float inverseH = 1.0f / h;
  for (RopeParticle& p : particles_) p.velocity = (p.position - p.previous) * inverseH;
}

void RopeSimulation::endStep() {
  for (const auto& holder : ties_) holder->previousPose_ = holder->pose_;
}

void RopeSimulation::placeAttached(RopeWorld& world, float t) {
  for (size_t ai = 0; ai < ties_.size(); ++ai) {
    const RopeTie& a = *ties_[ai];
    if (!a.holding_) continue;
    if (a.kind_ == RopeTieKind::Static) {
      const RopePose pose = RopePose::interpolate(a.previousPose_, a.pose_, t);
      for (size_t slot = 0; slot < a.particles_.size(); ++slot) {
        const size_t p = static_cast<size_t>(a.particles_[slot]);
        if (holder_[p] == static_cast<int>(ai)) particles_[p].position = pose.transformPoint(a.offsets_[slot]);
      }
    } else {
      placeOnBody(world, a.proxy_);
    }
  }
}

void RopeSimulation::placeOnBody(RopeWorld& world, int proxy) {
  const RopeBodyProxy& b = world.proxies_[static_cast<size_t>(proxy)];
  for (size_t ai = 0; ai < ties_.size(); ++ai) {
    const RopeTie& a = *ties_[ai];
    if (!a.holding_ || a.kind_ != RopeTieKind::Dynamic || a.proxy_ != proxy) continue;
    for (size_t slot = 0; slot < a.particles_.size(); ++slot) {
      const size_t p = static_cast<size_t>(a.particles_[slot]);
      if (holder_[p] == static_cast<int>(ai)) particles_[p].position = b.position + b.rotation * a.offsets_[slot];
    }
  }
}

float RopeSimulation::nodeInverseMass(const RopeWorld& world, int node, const glm::vec3& point,
                                      const glm::vec3& normal) const {
  const int count = static_cast<int>(particles_.size());
  if (node < 0) return 0.0f;
  if (node < count) return particles_[static_cast<size_t>(node)].inverseMass;
  const RopeBodyProxy& b = world.proxies_[static_cast<size_t>(node - count)];
  const glm::vec3 c = glm::cross(point - b.position, normal);
  return b.inverseMass + glm::dot(c, b.inverseInertia * c);
}

void RopeSimulation::moveNode(RopeWorld& world, int node, const glm::vec3& point, const glm::vec3& impulse) {
  const int count = static_cast<int>(particles_.size());
  if (node < 0) return;
  if (node < count) {
    RopeParticle& p = particles_[static_cast<size_t>(node)];
    p.position += p.inverseMass * impulse;
    return;
  }
  const int proxy = node - count;
  RopeBodyProxy& b = world.proxies_[static_cast<size_t>(proxy)];
  const glm::vec3 angular = glm::cross(point - b.position, impulse);
  b.position += b.inverseMass * impulse;
  if (b.turns) {
    const glm::vec3 turn = b.inverseInertia * angular;
    b.rotation = glm::normalize(b.rotation + 0.5f * (glm::quat(0.0f, turn.x, turn.y, turn.z) * b.rotation));
  }
  b.receivedLinear += impulse;
  b.receivedAngular += angular;
  placeOnBody(world, proxy);
}

void RopeSimulation::projectDistance(RopeWorld& world, size_t k, float inverseH2) {
  const Constraint& c = constraints_[k];
  const int nodeA = node_[static_cast<size_t>(c.a)];
  const int nodeB = node_[static_cast<size_t>(c.b)];
  // Both ends fixed, or both on one body: nothing can move along this constraint.
  if (nodeA == nodeB) return;
  RopeParticle& pa = particles_[static_cast<size_t>(c.a)];
  RopeParticle& pb = particles_[static_cast<size_t>(c.b)];
  const glm::vec3 d = pa.position - pb.position;
  const float squared = glm::dot(d, d);
  // A rope pulls but does not push: a slack element leaves its ends alone, so a rope falling on
  // its end folds up instead of standing like a stick.
  if (!(squared > c.restLength * c.restLength)) return;
  const float length = std::sqrt(squared);
  const glm::vec3 n = d / length;
  if (nodeA == c.a && nodeB == c.b && c.compliance == 0.0f) {
    // Two free particles on an inextensible element: the common case, kept short.
    const float wa = pa.inverseMass;
    const float wb = pb.inverseMass;
    const glm::vec3 correction = n * ((length - c.restLength) / (wa + wb));
    pa.position -= wa * correction;
    pb.position += wb * correction;
    return;
  }
  const glm::vec3 xa = pa.position;
  const glm::vec3 xb = pb.position;
  const float w = nodeInverseMass(world, nodeA, xa, n) + nodeInverseMass(world, nodeB, xb, n);
  if (!(w > 0.0f)) return;
  const float alpha = c.compliance * inverseH2;
  const float dl = (-(length - c.restLength) - alpha * lambda_[k]) / (w + alpha);
  lambda_[k] += dl;
  moveNode(world, nodeA, xa, n * dl);
  moveNode(world, nodeB, xb, -n * dl);
}

void RopeSimulation::projectTethers(RopeWorld& world) {
  for (const Tether& t : tethers_) {
    const size_t i = static_cast<size_t>(t.particle);
    const glm::vec3 x = particles_[i].position;
    const glm::vec3 d = x - particles_[static_cast<size_t>(t.anchor)].position;
    const float squared = glm::dot(d, d);
    if (!(squared > t.length * t.length)) continue;  // slack, the usual case: no square root
    const float length = std::sqrt(squared);
    const float excess = length - t.length;
    const glm::vec3 n = d / length;
    const int node = node_[i];
    if (node == t.particle) {
      particles_[i].position -= n * excess;  // the anchor does not move: the particle takes it all
      continue;
    }
    const float w = nodeInverseMass(world, node, x, n);
    if (w > 0.0f) moveNode(world, node, x, n * (-excess / w));
  }
}

// Pushes free particles out of the colliders, by at most maxDepenetrationSpeed · h per pass: a
// particle pinched between two colliders, or pushed deep into one, comes out over several
// substeps instead of jumping (which would tear the neighbouring constraints and fling the rope).
void RopeSimulation::collide(RopeWorld& world, float h) {
  const float maxPush = world.settings_.maxDepenetrationSpeed * h;
  for (int index : candidates_) {
    const RopePreparedCollider& c = world.colliders_[static_cast<size_t>(index)];
    for (size_t i = 0; i < particles_.size(); ++i) {
      if (node_[i] != static_cast<int>(i)) continue;
      RopeParticle& p = particles_[i];
      const glm::vec3 r(p.radius);
      if (glm::any(glm::lessThan(p.position + r, c.boundsMin)) || glm::any(glm::greaterThan(p.position - r, c.boundsMax))) {
        continue;
      }
      float distance;
      glm::vec3 normal;
      ropeSurfaceDistance(c, p.position, distance, normal);
      const float depth = p.radius - distance;
      if (!(depth > 0.0f)) continue;
      const float push = std::min(depth, maxPush);
      p.position += normal * push;
      if (c.source.friction > 0.0f) {
        // Positional Coulomb friction: the slide of this substep is cut by up to friction · push.
        const glm::vec3 moved = p.position - p.previous;
        const glm::vec3 slide = moved - normal * glm::dot(moved, normal);
        const float slideLength = glm::length(slide);
        if (slideLength > 0.0f) p.position -= slide * std::min(1.0f, c.source.friction * push / slideLength);
      }
    }
  }
}

}  // namespace engine
