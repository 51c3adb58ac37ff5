/*
 * Keeps the world's ropes and solvers in registration order and drives them once per fixed step.
 * Colliders are gathered into one shared list, then the ropes prepare, then the solvers step
 * against that list.
 */
#include "engine/rope/RopeSystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeColliderSource.h"
#include "engine/rope/RopeSolver.h"

namespace engine {

RopeSystem& RopeSystem::of(World& world) {
  if (RopeSystem* system = world.system<RopeSystem>()) return *system;
  return world.addSystem<RopeSystem>();
}

void RopeSystem::fixedStep(World& world, float dt) {
  colliders_.clear();
  // Without a collider source the list stays empty and the solvers still step.
  if (RopeColliderSource* source = world.service<RopeColliderSource>()) source->collectRopeColliders(colliders_);
  // Ropes first: each joins its solver and updates its ties from its attachments' targets.
  for (size_t i = 0; i < ropes_.size(); ++i) ropes_[i]->prepareStep();
  for (size_t i = 0; i < solvers_.size(); ++i) solvers_[i]->step(dt, colliders_);
}

void RopeSystem::add(Rope& rope) {
  // Adding a registered rope again changes nothing, so a rope is prepared at most once per step
  // and keeps its place.
  if (std::find(ropes_.begin(), ropes_.end(), &rope) == ropes_.end()) ropes_.push_back(&rope);
}

void RopeSystem::remove(Rope& rope) {
  ropes_.erase(std::remove(ropes_.begin(), ropes_.end(), &rope), ropes_.end());
}

void RopeSystem::add(RopeSolver& solver) {
  if (std::find(solvers_.begin(), solvers_.end(), &solver) == solvers_.end()) solvers_.push_back(&solver);
}

void RopeSystem::remove(RopeSolver& solver) {
  solvers_.erase(std::remove(solvers_.begin(), solvers_.end(), &solver), solvers_.end());
}

}  // namespace engine
