// The per-step work of one rope. Before the substeps, bodies that their physics carried beyond the
// rope's length are settled back. Each substep: predict the free particles, place the held ones,
// then passes over the distance constraints and the tethers, one over the colliders, then
// velocities from the motion (XPBD).
//
// The distance constraints of a chain form a tridiagonal system: constraint k shares one particle
// with k-1 and one with k+1. A pass solves that system for the chain's linearised constraints
// at once (one forward elimination, one back substitution) instead of projecting the constraints
// one by one: a correction at one end reaches the other end in the same pass, and a heavy body
// under light particles is held at the rope's length whatever the mass ratio. The first pass moves
// the particles along the elements' directions at the start of the substep, which keeps a swing's
// energy; further passes, made only while an element is still stretched beyond kTolerance, move
// along the directions now. Where they do not converge either (the rope snapping taut around a
// fold), the elements still stretched are projected one by one. A rope pulls but hardly pushes:
// an element shorter than its length by more than kSlack sits out, and a taut one the solve
// would make push is taken out and the chain solved again.
//
// Tethers (long-range attachments) back that up: every particle, and every point where the rope
// rides on a body, may be no farther from the nearest fixed particle along the rope than the
// rope's rest length between them.
//
// Jumps are bounded: a static target that moves farther in a step than maxAnchorSpeed allows is
// caught up smoothly at that speed at most, and a body is never pulled toward where the rope is
// held faster than that speed (a body moved away by code is reeled in, not flung).

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include "engine/core/Log.h"
#include "engine/rope/RopeBodyProxy.h"
#include "engine/rope/RopeBounds.h"
#include "engine/rope/RopeSimulation.h"
#include "engine/rope/RopeWorld.h"

namespace engine {
namespace {

/// Corrections move along an element's direction at the start of the substep (which keeps a
/// swing's energy), unless it turned by more than this (cosine) within the substep.
constexpr float kLeastAlignment = 0.999f;
/// Extra room around the rope when picking the colliders that may touch it in a step (m).
constexpr float kColliderMargin = 0.01f;
/// A constraint shorter than its rest length by more than this fraction is slack and sits out of
/// the solve; one within it is taut and carries the chain.
constexpr float kSlack = 1e-2f;
/// A constraint this close to its length (fraction of it) needs no further pass in a substep.
constexpr float kTolerance = 5e-3f;
/// Solves of one pass: the first, and again after taking out constraints that would push.
constexpr int kSolveRounds = 3;
/// An elimination pivot below this fraction of its row's diagonal means the chain is held at both
/// ends along one line (a redundant system); the pivot is kept from vanishing.
constexpr float kPivotFloor = 1e-3f;

float rotationAngle(const glm::quat& from, const glm::quat& to) {
  const float w = std::fabs(glm::dot(from, to));
  return 2.0f * std::acos(std::min(1.0f, w));
}

bool usablePose(const RopePose& pose) { return ropeUsablePlace(pose.position, pose.rotation); }

/// 1/s: how briskly a jump of a static target is caught up (critically damped).
constexpr float kCatchUpRate = 8.0f;
/// s: a jump is caught up speeding up to maxAnchorSpeed over this time at the most.
constexpr float kCatchUpRampTime = 0.5f;
/// A catch-up ends once this close to the target (m) and to its speed (m/s).
constexpr float kArrivedDistance = 1e-3f;
constexpr float kArrivedSpeed = 0.05f;

glm::vec3 clampLength(const glm::vec3& v, float most) {
  const float length = glm::length(v);
  return length > most ? v * (most / length) : v;
}

float reachOf(const RopeTie& tie) {
  float reach = 0.0f;
  for (const glm::vec3& offset : tie.localOffsets()) reach = std::max(reach, glm::length(offset));
  return reach;
}

}  // namespace

void RopeSimulation::beginStep(RopeWorld& world, float dt, float h) {
  bindTies(world, dt);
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
  // The tethers and the rows' plan follow from what moves each particle, the constraints and the
  // substep: made again only when one of those changed since the step that made them.
  if (plannedGeneration_ != constraintsGeneration_ || plannedH_ != h || plannedNodes_ != node_) {
    buildTethers();
    planRows(h);
    plannedNodes_ = node_;  // the same size: no allocation
    plannedGeneration_ = constraintsGeneration_;
    plannedH_ = h;
  }
  findCandidateColliders(world, dt);
}

void RopeSimulation::planRows(float h) {
  const float inverseH2 = 1.0f / (h * h);
  stiffRows_.clear();  // capacity: one per element
  for (size_t k = 0; k < constraints_.size(); ++k) {
    const Constraint& c = constraints_[k];
    RowPlan& row = plan_[k];
    row.a = c.a;
    row.b = c.b;
    row.nodeA = node_[static_cast<size_t>(c.a)];
    row.nodeB = node_[static_cast<size_t>(c.b)];
    row.restLength = c.restLength;
    const float slackest = (1.0f - kSlack) * c.restLength;
    row.slackestSquared = slackest * slackest;
    const float longest = (1.0f + kTolerance) * c.restLength;
    row.longestSquared = longest * longest;
    row.alpha = c.compliance * inverseH2;
    row.freeEnds = row.nodeA == c.a && row.nodeB == c.b;
    row.joinsPrevious = k > 0 && constraints_[k - 1].b == c.a;
    if (row.nodeA != row.nodeB && c.compliance == 0.0f) stiffRows_.push_back(static_cast<int>(k));
  }
}

// Takes the bind offsets of ties whose target was just set, and decides where each static tie
// holds its particles at the end of this step.
void RopeSimulation::bindTies(RopeWorld& world, float dt) {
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
        world.forgetLead(a.proxy_);
      }
    } else {
      const bool bindable = !a.needsBind_ || usablePose(a.bindPose_);
      if (!bindable || !usablePose(a.pose_)) {
        if (!warnedBadPose_) {
          warnedBadPose_ = true;
          Log::warning("rope '" + name_ + "': a static target's pose is not finite or out of all bounds; the rope "
                       "keeps it where it was");
        }
        if (!bindable) continue;
        a.pose_ = a.needsBind_ ? a.bindPose_ : a.previousPose_;
      }
      if (a.needsBind_) {
        for (size_t slot = 0; slot < a.particles_.size(); ++slot) {
          a.offsets_[slot] = a.bindPose_.inverseTransformPoint(particles_[static_cast<size_t>(a.particles_[slot])].position);
        }
        a.previousPose_ = a.bindPose_;
      }
      followTarget(a, world.settings_.maxAnchorSpeed, dt);
    }
    a.needsBind_ = false;
    a.holding_ = true;
    for (size_t slot = 0; slot < a.particles_.size(); ++slot) {
      holder_[static_cast<size_t>(a.particles_[slot])] = static_cast<int>(ai);
    }
  }
}

// Where a static tie holds its particles at the end of this step. A target that moves up to
// maxAnchorSpeed is followed exactly. One that moved farther in a step (a teleport, a reset, a track
// that jumps) is caught up: the held place speeds up and slows down toward it (critically damped,
// at most maxAnchorSpeed, speeding up at most maxAnchorSpeed per kCatchUpRampTime), so the rope is
// dragged as by a brisk hand, not yanked. Turning is followed at most at maxAnchorSpeed at the
// farthest held particle.
void RopeSimulation::followTarget(RopeTie& a, float fastest, float dt) {
  const glm::vec3 gap = a.pose_.position - a.previousPose_.position;
  const glm::vec3 targetVelocity = (a.pose_.position - a.lastTarget_) / dt;
  a.lastTarget_ = a.pose_.position;
  const float reach = reachOf(a);
  const float angle = rotationAngle(a.previousPose_.rotation, a.pose_.rotation);
  const float turnAllowed = fastest * dt;
  const float turn = angle * reach <= turnAllowed ? 1.0f : turnAllowed / (angle * reach);
  const glm::quat rotation = turn >= 1.0f ? a.pose_.rotation
                                          : glm::normalize(glm::slerp(a.previousPose_.rotation, a.pose_.rotation, turn));
  if (!a.catchingUp_ && glm::length(gap) <= fastest * dt) {
    a.stepPose_ = {a.pose_.position, rotation};
    a.heldVelocity_ = gap / dt;
    return;
  }
  a.catchingUp_ = true;
  const glm::vec3 pull = kCatchUpRate * kCatchUpRate * gap + 2.0f * kCatchUpRate * (targetVelocity - a.heldVelocity_);
  const glm::vec3 velocity =
      clampLength(a.heldVelocity_ + clampLength(pull, fastest / kCatchUpRampTime) * dt, fastest);
  const glm::vec3 held = a.previousPose_.position + velocity * dt;
  const glm::vec3 left = a.pose_.position - held;
  const bool passed = glm::dot(left, gap) <= 0.0f;
  if (passed || (glm::length(left) <= kArrivedDistance && glm::length(velocity - targetVelocity) <= kArrivedSpeed)) {
    a.catchingUp_ = false;
    a.stepPose_ = {a.pose_.position, rotation};
    a.heldVelocity_ = clampLength(gap / dt, fastest);
    return;
  }
  a.stepPose_ = {held, rotation};
  a.heldVelocity_ = velocity;
}

// Walks the chain both ways from every fixed particle. A tether runs only over elements that are
// active and inextensible; a compliant element is meant to stretch.
void RopeSimulation::buildTethers() {
  tethers_.clear();  // capacity: two per particle
  bodyTethers_.clear();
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
        if (node_[i] >= static_cast<int>(count)) bodyTethers_.push_back(static_cast<int>(tethers_.size()));
        tethers_.push_back({static_cast<int>(i), anchor, length, length * length});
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
    const float reach = reachOf(a);
    if (a.kind_ == RopeTieKind::Static) {
      travel = std::max(travel, glm::distance(a.previousPose_.position, a.stepPose_.position) +
                                    rotationAngle(a.previousPose_.rotation, a.stepPose_.rotation) * reach);
    } else if (a.kind_ == RopeTieKind::Dynamic) {
      const RopeBodyProxy& b = world.proxies_[static_cast<size_t>(a.proxy_)];
      travel = std::max(travel, (glm::length(b.startVelocity + b.lead) + glm::length(b.startAngularVelocity) * reach) * dt);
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

void RopeSimulation::substep(RopeWorld& world, float h, float t, float dt) {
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
  bool converged = false;
  for (int iteration = 0; iteration < settings.iterations && !converged; ++iteration) {
    converged = !solveChain(world, iteration == 0);
    if (!converged) projectTethers(world);
  }
  if (!converged && stretchedBeyondTolerance()) relaxStretched(world);
  limitPull(world, h, dt);
  collide(world, h);
  const float inverseH = 1.0f / h;
  for (RopeParticle& p : particles_) p.velocity = (p.position - p.previous) * inverseH;
}

void RopeSimulation::endStep() {
  for (const auto& holder : ties_) {
    if (holder->holding_ && holder->kind_ == RopeTieKind::Static) holder->previousPose_ = holder->stepPose_;
  }
}

void RopeSimulation::placeAttached(RopeWorld& world, float t) {
  for (size_t ai = 0; ai < ties_.size(); ++ai) {
    const RopeTie& a = *ties_[ai];
    if (!a.holding_) continue;
    if (a.kind_ == RopeTieKind::Static) {
      const RopePose pose = RopePose::interpolate(a.previousPose_, a.stepPose_, t);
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

float RopeSimulation::nodeCoupling(const RopeWorld& world, int node, const glm::vec3& point, const glm::vec3& a,
                                   const glm::vec3& b) const {
  const int count = static_cast<int>(particles_.size());
  if (node < 0) return 0.0f;
  if (node < count) return particles_[static_cast<size_t>(node)].inverseMass * glm::dot(a, b);
  const RopeBodyProxy& body = world.proxies_[static_cast<size_t>(node - count)];
  const glm::vec3 r = point - body.position;
  return body.inverseMass * glm::dot(a, b) + glm::dot(glm::cross(r, a), body.inverseInertia * glm::cross(r, b));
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
  b.receivedAngular += angular;
  placeOnBody(world, proxy);
}

// One pass over the distance constraints: the rows of the chain's system, solved at once. The
// first pass of a substep moves particles along the elements' directions at the start of the
// substep, which keeps a swing's energy (a correction along the direction of the moment before
// does no work on the motion within the substep); passes after it, made only while a constraint
// is still stretched beyond kTolerance, move along the directions now, which converges where the
// rope jerks. Rows are built and eliminated in one sweep down the chain, then solved back up.
bool RopeSimulation::solveChain(RopeWorld& world, bool firstPass) {
  const size_t m = constraints_.size();
  if (m == 0) return false;
  if (!firstPass && !stretchedBeyondTolerance()) return false;
  // The row before stays in locals (its direction, pivot and partial solution): a row needs
  // nothing else of it but the one coupling it writes back.
  const RopeParticle* __restrict particles = particles_.data();
  const RowPlan* __restrict plan = plan_.data();
  ChainRow* __restrict rows = rows_.data();
  const float* __restrict lambda = lambda_.data();
  float previousPivot = 1.0f;     // the row before's inverse pivot (when it is active)
  float previousSolution = 0.0f;  // the row before's solution so far
  glm::vec3 previousPush(0.0f);
  bool previousActive = false;
  bool mayPush = false;  // a taut row not stretched: the solve might make it push
  for (size_t k = 0; k < m; ++k) {
    const RowPlan& c = plan[k];
    ChainRow& row = rows[k];
    row.active = false;
    row.lower = 0.0f;
    row.upperPrime = 0.0f;
    row.solution = 0.0f;
    const bool joinsActive = previousActive && c.joinsPrevious;
    const float solutionBefore = previousSolution;
    previousActive = false;
    previousSolution = 0.0f;
    const int nodeA = c.nodeA;
    const int nodeB = c.nodeB;
    // Both ends fixed, or both on one body: nothing can move along this constraint.
    if (nodeA == nodeB) continue;
    const RopeParticle& pa = particles[c.a];
    const RopeParticle& pb = particles[c.b];
    const glm::vec3 d = pa.position - pb.position;
    const float squared = glm::dot(d, d);
    if (!(squared > c.slackestSquared)) continue;  // slack: a rope does not push
    const float length = std::sqrt(squared);
    const float error = length - c.restLength;
    const glm::vec3 n = d / length;
    // Scaled so that moving along it changes the length one for one.
    glm::vec3 push = n;
    if (firstPass) {
      const glm::vec3 before = pa.previous - pb.previous;
      const float along = glm::dot(before, n);
      if (along > 0.0f && along * along >= kLeastAlignment * kLeastAlignment * glm::dot(before, before)) {
        push = before / along;
      }
    }
    float w;
    if (c.freeEnds) {
      w = (pa.inverseMass + pb.inverseMass) * glm::dot(push, push);
    } else {
      w = nodeCoupling(world, nodeA, pa.position, push, push) + nodeCoupling(world, nodeB, pb.position, push, push);
    }
    if (!(w > 0.0f)) continue;
    const float alpha = c.alpha;
    const float diagonal = w + alpha;
    const float rhs = -error - alpha * lambda[k];
    row.push = push;
    row.error = error;
    row.diagonal = diagonal;
    row.rhs = rhs;
    row.active = true;
    // Constraint k-1 ends at the particle where k begins: moving that particle couples them.
    float lower = 0.0f;
    float upper = 0.0f;
    if (joinsActive) {
      lower = nodeA == c.a ? -pa.inverseMass * glm::dot(previousPush, push)
                           : -nodeCoupling(world, nodeA, pa.position, previousPush, push);
      upper = lower * previousPivot;
      rows[k - 1].upperPrime = upper;
    }
    row.lower = lower;
    const float pivot = 1.0f / std::max(diagonal - lower * upper, kPivotFloor * diagonal);
    const float solution = (rhs - lower * (k > 0 ? solutionBefore : 0.0f)) * pivot;
    row.inversePivot = pivot;
    row.solution = solution;
    previousActive = true;
    previousPivot = pivot;
    previousSolution = solution;
    previousPush = push;
    mayPush = mayPush || error <= 0.0f;
  }
  if (!mayPush) {
    backSubstitute();
    applyChain(world);
    return true;
  }
  // Solved back up, noting on the way whether a taut row would push: usually none does, and the
  // rows are applied as they stand.
  bool pushes = false;
  for (size_t k = m; k-- > 0;) {
    ChainRow& row = rows[k];
    if (k + 1 < m) row.solution -= row.upperPrime * rows[k + 1].solution;
    pushes = pushes || (row.active && lambda[k] + row.solution > 0.0f && !(row.error > 0.0f));
  }
  if (!pushes) {
    applyChain(world);
    return true;
  }

  // A taut constraint the solve makes push (the rope pushing its ends apart) sits out, and the
  // chain is solved again without it.
  for (int round = 1;; ++round) {
    bool dropped = false;
    for (size_t k = 0; k < m; ++k) {
      ChainRow& row = rows_[k];
      if (!row.active || !(lambda_[k] + row.solution > 0.0f) || row.error > 0.0f) continue;
      dropped = true;
      if (round == kSolveRounds) {
        row.solution = 0.0f;
        continue;
      }
      row.active = false;
      row.diagonal = 1.0f;
      row.rhs = 0.0f;
      row.lower = 0.0f;
      if (k + 1 < m) rows_[k + 1].lower = 0.0f;
    }
    if (!dropped || round == kSolveRounds) break;
    eliminate();
  }
  applyChain(world);
  return true;
}

void RopeSimulation::applyChain(RopeWorld& world) {
  const size_t m = constraints_.size();
  const int count = static_cast<int>(particles_.size());
  for (size_t k = 0; k < m; ++k) {
    const ChainRow& row = rows_[k];
    if (!row.active || row.solution == 0.0f) continue;
    const RowPlan& c = plan_[k];
    lambda_[k] += row.solution;
    const glm::vec3 impulse = row.push * row.solution;
    const int nodeA = c.nodeA;
    const int nodeB = c.nodeB;
    RopeParticle& pa = particles_[static_cast<size_t>(c.a)];
    RopeParticle& pb = particles_[static_cast<size_t>(c.b)];
    if (nodeA == c.a) {
      pa.position += pa.inverseMass * impulse;
    } else if (nodeA >= count) {
      moveNode(world, nodeA, pa.position, impulse);
    }
    if (nodeB == c.b) {
      pb.position -= pb.inverseMass * impulse;
    } else if (nodeB >= count) {
      moveNode(world, nodeB, pb.position, -impulse);
    }
  }
}

// Where the passes did not converge (the rope snapping taut around a fold, where the linearised
// chain is a poor guide), the elements still stretched are projected one by one, down the rope and
// back up: slower to spread a correction, but it never overshoots.
void RopeSimulation::relaxStretched(RopeWorld& world) {
  const size_t m = stiffRows_.size();
  for (int sweep = 0; sweep < 2; ++sweep) {
    for (size_t step = 0; step < m; ++step) {
      const RowPlan& c = plan_[static_cast<size_t>(stiffRows_[sweep == 0 ? step : m - 1 - step])];
      const int nodeA = c.nodeA;
      const int nodeB = c.nodeB;
      const glm::vec3 xa = particles_[static_cast<size_t>(c.a)].position;
      const glm::vec3 xb = particles_[static_cast<size_t>(c.b)].position;
      const glm::vec3 d = xa - xb;
      const float squared = glm::dot(d, d);
      if (!(squared > c.longestSquared)) continue;
      const float length = std::sqrt(squared);
      const glm::vec3 n = d / length;
      const float w = nodeCoupling(world, nodeA, xa, n, n) + nodeCoupling(world, nodeB, xb, n, n);
      if (!(w > 0.0f)) continue;
      const glm::vec3 impulse = n * (-(length - c.restLength) / w);
      moveNode(world, nodeA, xa, impulse);
      moveNode(world, nodeB, xb, -impulse);
    }
  }
}

bool RopeSimulation::stretchedBeyondTolerance() const {
  for (int k : stiffRows_) {
    const RowPlan& c = plan_[static_cast<size_t>(k)];
    const glm::vec3 d = particles_[static_cast<size_t>(c.a)].position - particles_[static_cast<size_t>(c.b)].position;
    if (glm::dot(d, d) > c.longestSquared) return true;
  }
  return false;
}

// The tridiagonal solve (Thomas algorithm) over every row; an inactive row is an identity row
// with no coupling, which splits the chain into independent runs. The matrix is symmetric: row
// k's coupling with k+1 is row k+1's lower.
void RopeSimulation::eliminate() {
  const size_t m = constraints_.size();
  float previousUpper = 0.0f;
  float previousRhs = 0.0f;
  for (size_t k = 0; k < m; ++k) {
    ChainRow& row = rows_[k];
    row.inversePivot = 1.0f / std::max(row.diagonal - row.lower * previousUpper, kPivotFloor * row.diagonal);
    row.upperPrime = k + 1 < m ? rows_[k + 1].lower * row.inversePivot : 0.0f;
    row.solution = (row.rhs - row.lower * previousRhs) * row.inversePivot;
    previousUpper = row.upperPrime;
    previousRhs = row.solution;
  }
  backSubstitute();
}

void RopeSimulation::backSubstitute() {
  const size_t m = constraints_.size();
  for (size_t k = m - 1; k-- > 0;) rows_[k].solution -= rows_[k].upperPrime * rows_[k + 1].solution;
}

void RopeSimulation::projectTethers(RopeWorld& world) {
  for (const Tether& t : tethers_) {
    const size_t i = static_cast<size_t>(t.particle);
    const glm::vec3 x = particles_[i].position;
    const glm::vec3 d = x - particles_[static_cast<size_t>(t.anchor)].position;
    const float squared = glm::dot(d, d);
    if (!(squared > t.lengthSquared)) continue;  // slack, the usual case: no square root
    const float length = std::sqrt(squared);
    const float excess = length - t.length;
    const glm::vec3 n = d / length;
    const int node = node_[i];
    if (node == t.particle) {
      particles_[i].position -= n * excess;  // the anchor does not move: the particle takes it all
      continue;
    }
    const float w = nodeCoupling(world, node, x, n, n);
    if (w > 0.0f) moveNode(world, node, x, n * (-excess / w));
  }
}

// Before the substeps: a body that its physics step (its joints, a contact) carried beyond the
// rope's length is brought back to it, as a move of its place over the coming step and not as a
// velocity. Left to the first substep, the correction would become a velocity that keeps moving
// the body for every substep after it, kicking it back far more than it strayed. The move is
// limited to what maxAnchorSpeed allows in a step; limitPull reels in the rest.
void RopeSimulation::settleBodies(RopeWorld& world, float dt) {
  const int count = static_cast<int>(particles_.size());
  const float most = world.settings_.maxAnchorSpeed * dt;
  if (bodyTethers_.empty()) return;
  placeAttached(world, 0.0f);
  for (int index : bodyTethers_) {
    const Tether& t = tethers_[static_cast<size_t>(index)];
    const int node = node_[static_cast<size_t>(t.particle)];
    const glm::vec3 x = particles_[static_cast<size_t>(t.particle)].position;
    const glm::vec3 d = x - particles_[static_cast<size_t>(t.anchor)].position;
    const float squared = glm::dot(d, d);
    if (!(squared > t.lengthSquared)) continue;
    const float length = std::sqrt(squared);
    const glm::vec3 n = d / length;
    const float w = nodeCoupling(world, node, x, n, n);
    if (!(w > 0.0f)) continue;
    RopeBodyProxy& b = world.proxies_[static_cast<size_t>(node - count)];
    // Counting what the body is already moving toward the rope in this step.
    const float coming = std::max(0.0f, -glm::dot(b.startVelocity + b.lead, n)) * dt;
    const float move = std::min(length - t.length, most - coming);
    if (!(move > 0.0f)) continue;
    const glm::vec3 before = b.position;
    moveNode(world, node, x, n * (-move / w));
    b.settled += b.position - before;
  }
}

// A body held by the rope approaches the fixed particle it hangs from no faster than it was
// moving toward it anyway, or than maxAnchorSpeed: a body that code moved away from the rope, or
// whose rope was shortened by a tie taking over particles, is reeled in at that speed instead of
// being snapped back in one substep.
void RopeSimulation::limitPull(RopeWorld& world, float h, float dt) {
  const int count = static_cast<int>(particles_.size());
  const float fastest = world.settings_.maxAnchorSpeed;
  for (int index : bodyTethers_) {
    const Tether& t = tethers_[static_cast<size_t>(index)];
    const int node = node_[static_cast<size_t>(t.particle)];
    RopeBodyProxy& b = world.proxies_[static_cast<size_t>(node - count)];
    const RopeParticle& anchor = particles_[static_cast<size_t>(t.anchor)];
    glm::vec3 inward = anchor.position - particles_[static_cast<size_t>(t.particle)].position;
    const float distance = glm::length(inward);
    if (!(distance > 0.0f)) continue;
    inward /= distance;
    const glm::vec3 anchorMoved = anchor.position - anchor.previous;
    const float now = glm::dot(b.position - b.previous - anchorMoved, inward) / h;
    const float predicted = glm::dot(b.predicted - b.previous - anchorMoved, inward) / h;
    // The body's physics step moves it by the settling too: that counts toward the speed.
    const float settling = std::max(0.0f, glm::dot(b.settled, inward)) / dt;
    const float allowed = std::max(predicted, fastest - settling);
    if (now > allowed) moveNode(world, node, b.position, inward * (-(now - allowed) * h / b.inverseMass));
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
