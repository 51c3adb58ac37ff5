/*
 * Builds a particle rope from settings and keeps it connected to a solver and to the attachments
 * on its object. Waking builds the simulation, enabling registers the rope with the RopeSystem,
 * and prepareStep() then joins the solver's world and lets each attachment update its tie. The
 * simulation outlives a disable, while a rebuild replaces it and makes the attachments drop their
 * pointers into the old one. Methods that need particles check for a missing simulation, since a
 * failed build leaves none.
 */
#include "engine/rope/Rope.h"

#include <algorithm>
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

Rope::Rope() {
  scratch_.reserve(4);
  stepAttachments_.reserve(4);
}

Rope::~Rope() = default;

// A zero direction falls back to straight down, which also avoids dividing by zero.
void Rope::setLengthAndDirection(float length, const glm::vec3& direction) {
  const float norm = glm::length(direction);
  settings_.end = settings_.start + (norm > 0.0f ? direction / norm : glm::vec3(0.0f, -1.0f, 0.0f)) * length;
}

bool Rope::build() {
  scratch_.clear();
  gameObject().getComponents(scratch_);
  // Attachments hold raw pointers to ties of the old simulation, so they must let go before it is
  // destroyed. This also happens when the new settings turn out to be bad.
  for (RopeAttachment* a : scratch_) a->forgetTie();
  simulation_.reset();
  solver_ = nullptr;
  const std::string where = "rope '" + gameObject().name() + "': ";
  if (settings_.particleCount < 1) {
    Log::error(where + "particleCount " + std::to_string(settings_.particleCount) + " must be at least 1");
    return false;
  }
  // The finite check is needed for NaN, which would pass the comparison with 0.
  if (!std::isfinite(settings_.particleMass) || settings_.particleMass <= 0.0f) {
    Log::error(where + "particleMass " + std::to_string(settings_.particleMass) + " must be > 0");
    return false;
  }
  const Transform& t = transform();
  // The description takes the mass of the whole rope while the setting is per particle: 30
  // particles of 0.01 kg make 0.3 kg.
  RopeDesc desc = RopeDesc::straight(t.transformPoint(settings_.start), t.transformPoint(settings_.end),
                                     settings_.particleCount,
                                     settings_.particleMass * static_cast<float>(settings_.particleCount),
                                     settings_.radius, settings_.compliance);
  desc.name = gameObject().name();
  simulation_ = RopeSimulation::create(desc);  // names the bad setting (radius, start = end, ...)
  if (simulation_ == nullptr) return false;
  // The attachments tie on at the first step: their ties made room for now.
  size_t particlesEach = 0;
  // Still the attachments gathered at the top of build(). Room is made for the largest group among
  // them, so that tying on during a step need not allocate.
  for (RopeAttachment* a : scratch_) {
    particlesEach = std::max(particlesEach, a->particles_.size());
    a->group_.reserve(a->particles_.size());
  }
  simulation_->reserveTies(scratch_.size(), particlesEach);
  return true;
}

void Rope::awake() { build(); }

void Rope::onEnable() { RopeSystem::of(world()).add(*this); }

// The system is looked up without creating it, as it may be absent by now. The simulation leaves
// the solver's world but keeps its particles, and prepareStep() adds it again once the rope is
// enabled.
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

bool Rope::resetToRest() {
  if (!simulation_) {
    Log::error("rope '" + gameObject().name() + "': cannot lay it out at rest: the rope was not built");
    return false;
  }
  // Where the solver's space is now, as the next step would take it: the layout below is in world
  // space and must not be carried along afterwards.
  RopeSolver* s = nearestSolver();
  if (s != nullptr && simulation_->world() == &s->ropeWorld()) s->ropeWorld().setSpacePose(s->worldPose());
  places_.clear();
  scratch_.clear();
  gameObject().getComponents(scratch_);
  // Must come before rebindNextStep() below: an attachment reports its kept offsets only while no
  // rebind is pending.
  for (RopeAttachment* a : scratch_) a->restPlaces(*simulation_, places_);
  glm::vec3 down(0.0f, -1.0f, 0.0f);
  // Free ends hang along the gravity of the rope's world; with no world, or zero gravity, down is
  // -Y.
  if (const RopeWorld* w = simulation_->world()) {
    const float g = glm::length(w->settings().gravity);
    if (g > 0.0f) down = w->settings().gravity / g;
  }
  simulation_->layOutAtRest(places_, down);
  for (RopeAttachment* a : scratch_) a->rebindNextStep();
  return true;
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

std::vector<RopeAttachment*> Rope::attachments() const {
  std::vector<RopeAttachment*> out;
  gameObject().getComponents(out);
  return out;
}

// solver_ counts only while the simulation is in a world; otherwise the pointer may be out of date
// and null is returned.
RopeSolver* Rope::solver() const {
  return simulation_ && simulation_->world() ? solver_ : nullptr;
}

// The walk starts at the rope's own object and stops at the first solver, enabled or not. A
// disabled one therefore hides any solver further up, and prepareStep() then leaves the rope
// standing still.
RopeSolver* Rope::nearestSolver() const {
  for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent()) {
    if (RopeSolver* s = o->getComponent<RopeSolver>()) return s;
  }
  return nullptr;
}

void Rope::prepareStep() {
  if (!simulation_) return;
  const std::uint64_t version = world().hierarchyVersion();
  // Looking up the solver and attachments is repeated only when the hierarchy version has moved;
  // on other steps the cached pointers are reused. Whether the solver is enabled is checked below
  // on every step.
  if (version != stepVersion_) {
    stepVersion_ = version;
    stepSolver_ = nearestSolver();
    stepAttachments_.clear();
    gameObject().getComponents(stepAttachments_);
  }
  RopeSolver* s = stepSolver_;
  if (s != nullptr && s->isActiveAndEnabled()) {
    if (simulation_->world() != &s->ropeWorld()) s->ropeWorld().addRope(*simulation_);
    solver_ = s;
  } else {
    // Without an active solver the rope leaves its world and skips the attachments' sync. The
    // warning comes once in the rope's life, not once per step.
    if (simulation_->world() != nullptr) simulation_->world()->removeRope(*simulation_);
    solver_ = nullptr;
    if (!warnedNoSolver_) {
      warnedNoSolver_ = true;
      Log::warning("rope '" + gameObject().name() + "' has no enabled RopeSolver above it; it stands still");
    }
    return;
  }
  // Runs after the rope has joined its world, so the ties are updated on a simulation that is
  // about to be stepped.
  for (RopeAttachment* a : stepAttachments_) a->sync(*simulation_);
}

}  // namespace engine
