#include "engine/rope/Rope.h"

#include <cassert>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeSolver.h"
#include "engine/rope/RopeSystem.h"
#include "engine/rope/RopeWorld.h"

namespace engine {

Rope::Rope() { scratch_.reserve(4); }

Rope::~Rope() = default;

void Rope::setLengthAndDirection(float length, const glm::vec3& direction) {
  const float norm = glm::length(direction);
  settings_.end = settings_.start + (norm > 0.0f ? direction / norm : glm::vec3(0.0f, -1.0f, 0.0f)) * length;
}

bool Rope::build() {
  scratch_.clear();
  gameObject().getComponents(scratch_);
  for (RopeAttachment* a : scratch_) a->forgetTie();
  simulation_.reset();
  solver_ = nullptr;
  const std::string where = "rope '" + gameObject().name() + "': ";
  if (settings_.particleCount < 1) {
    Log::error(where + "particleCount " + std::to_string(settings_.particleCount) + " must be at least 1");
    return false;
  }
  if (!std::isfinite(settings_.particleMass) || settings_.particleMass <= 0.0f) {
    Log::error(where + "particleMass " + std::to_string(settings_.particleMass) + " must be > 0");
    return false;
  }
  const Transform& t = transform();
  RopeDesc desc = RopeDesc::straight(t.transformPoint(settings_.start), t.transformPoint(settings_.end),
                                     settings_.particleCount,
                                     settings_.particleMass * static_cast<float>(settings_.particleCount),
                                     settings_.radius, settings_.compliance);
  desc.name = gameObject().name();
  simulation_ = RopeSimulation::create(desc);  // names the bad setting (radius, start = end, ...)
  return simulation_ != nullptr;
}

void Rope::awake() { build(); }

void Rope::onEnable() { RopeSystem::of(world()).add(*this); }

void Rope::onDisable() {
  if (RopeSystem* system = world().system<RopeSystem>()) system->remove(*this);
  if (simulation_ && simulation_->world()) simulation_->world()->removeRope(*simulation_);
  solver_ = nullptr;
}

size_t Rope::particleCount() const { return simulation_ ? simulation_->particleCount() : 0; }

size_t Rope::elementCount() const { return simulation_ ? simulation_->elementCount() : 0; }

glm::vec3 Rope::particlePosition(size_t index) const {
  assert(simulation_ && index < simulation_->particleCount());
  return simulation_->particles()[index].position;
}

bool Rope::tear(int elementIndex) {
  if (!simulation_) {
    Log::error("rope '" + gameObject().name() + "': cannot tear element " + std::to_string(elementIndex) +
               ": the rope was not built");
    return false;
  }
  return simulation_->tear(elementIndex);
}

void Rope::rebuildConstraints() {
  if (simulation_) simulation_->rebuildConstraints();
}

void Rope::resetToRest() {
  if (!simulation_ || simulation_->particleCount() == 0) return;
  RopeSimulation& sim = *simulation_;
  const int count = static_cast<int>(sim.particleCount());
  // The first and the last particle held by an attachment with a target, and where it is now.
  int first = -1, last = -1;
  glm::vec3 from(0.0f), to(0.0f);
  scratch_.clear();
  gameObject().getComponents(scratch_);
  for (RopeAttachment* a : scratch_) {
    const GameObject* target = a->target();
    if (target == nullptr || a->particles().empty()) continue;
    int index = a->particles().front();
    if (index < 0) index += count;
    if (index < 0 || index >= count) continue;
    const glm::vec3 at = target->transform().position();
    if (first < 0 || index < first) {
      first = index;
      from = at;
    }
    if (last < 0 || index > last) {
      last = index;
      to = at;
    }
    a->setTarget(a->target());  // binds again at the next step, from the layout below
  }
  if (first < 0) {
    first = 0;
    from = sim.particles()[0].position;
  }
  // Along the line between the two targets; with one, along the rope's own start-to-end.
  glm::vec3 direction = transform().transformDirection(settings_.end - settings_.start);
  float span = -1.0f;
  if (last > first) {
    direction = to - from;
    span = glm::length(direction);
  }
  const float norm = glm::length(direction);
  direction = norm > 1e-6f ? direction / norm : glm::vec3(0.0f, -1.0f, 0.0f);
  const auto elements = sim.elements();
  auto rest = [&](int e) { return e >= 0 && static_cast<size_t>(e) < elements.size() ? elements[static_cast<size_t>(e)].restLength : 0.0f; };
  float between = 0.0f;
  for (int e = first; e < last; ++e) between += rest(e);
  const float shrink = span >= 0.0f && between > span && between > 0.0f ? span / between : 1.0f;
  auto place = [&](int i, const glm::vec3& p) {
    RopeParticle& particle = sim.particle(static_cast<size_t>(i));
    particle.position = p;
    particle.previous = p;
    particle.velocity = glm::vec3(0.0f);
  };
  place(first, from);
  glm::vec3 p = from;
  for (int i = first + 1; i < count; ++i) {
    p += direction * rest(i - 1) * (i <= last ? shrink : 1.0f);
    place(i, p);
  }
  p = from;
  for (int i = first - 1; i >= 0; --i) {
    p -= direction * rest(i);
    place(i, p);
  }
}

std::vector<RopeAttachment*> Rope::attachments() const {
  std::vector<RopeAttachment*> out;
  gameObject().getComponents(out);
  return out;
}

RopeSolver* Rope::solver() const {
  return simulation_ && simulation_->world() ? solver_ : nullptr;
}

RopeSolver* Rope::nearestSolver() const {
  for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent()) {
    if (RopeSolver* s = o->getComponent<RopeSolver>()) return s;
  }
  return nullptr;
}

void Rope::prepareStep() {
  if (!simulation_) return;
  RopeSolver* s = nearestSolver();
  if (s != nullptr && s->isActiveAndEnabled()) {
    if (simulation_->world() != &s->ropeWorld()) s->ropeWorld().addRope(*simulation_);
    solver_ = s;
  } else {
    if (simulation_->world() != nullptr) simulation_->world()->removeRope(*simulation_);
    solver_ = nullptr;
    if (!warnedNoSolver_) {
      warnedNoSolver_ = true;
      Log::warning("rope '" + gameObject().name() + "' has no enabled RopeSolver above it; it stands still");
    }
    return;
  }
  scratch_.clear();
  gameObject().getComponents(scratch_);
  for (RopeAttachment* a : scratch_) a->sync(*simulation_);
}

}  // namespace engine
