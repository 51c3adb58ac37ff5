#include "engine/rope/RopeSolver.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/rope/RopeSystem.h"

namespace engine {

void RopeSolver::onEnable() {
  // Ropes join with their particles where they are; only later moves of the space carry them.
  world_.clearRopes();
  world_.resetSpacePose(worldPose());
  RopeSystem::of(world()).add(*this);
}

void RopeSolver::onDisable() {
  if (RopeSystem* system = world().system<RopeSystem>()) system->remove(*this);
  world_.clearRopes();  // its ropes stand still until a solver takes them again
}

RopePose RopeSolver::worldPose() const {
  const Transform& t = transform();
  return {t.position(), t.rotation()};
}

void RopeSolver::step(float dt, std::span<const RopeCollider> colliders) {
  world_.setSpacePose(worldPose());
  world_.step(dt, colliders);
}

}  // namespace engine
