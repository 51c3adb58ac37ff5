/*
 * Answers a component's queries through its owning object, reports enable changes to the world,
 * and passes a behaviour's routines to the world's scheduler.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Behaviour* Component::asBehaviour() { return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr; }

Transform& Component::transform() const { return owner_->transform(); }

World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && awoken_ && owner_->activeInHierarchy(); }

bool Component::destroyQueued() const { return destroyQueued_ || owner_->destroyQueued(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Reported even when the component is not awake or its object is inactive, cases in which the
  // notifications below are skipped.
  if (owner_) owner_->world().hierarchyChanged();
  // Testing awoken_ first keeps a component without an owner, which has not been woken, from
  // dereferencing owner_.
  if (!awoken_ || !owner_->activeInHierarchy()) return;
  if (enabled) {
    owner_->world().notifyEnable(*this);
  } else {
    owner_->world().notifyDisable(*this);
  }
}

Behaviour::~Behaviour() = default;

RoutineId Behaviour::startRoutine(Routine routine) { return world().routines().start(*this, std::move(routine)); }

void Behaviour::stopRoutine(RoutineId id) { world().routines().stop(id); }

void Behaviour::stopAllRoutines() { world().routines().stopAll(*this); }

// Parameters are taken by value because the coroutine outlives the call that made it; references
// could dangle after the first wait.
Routine Behaviour::invokeRoutine(float delay, std::function<void()> action, bool unscaled) {
  if (unscaled) {
    co_await WaitForSecondsRealtime(delay);
  } else {
    co_await WaitForSeconds(delay);
  }
  action();
}

RoutineId Behaviour::invokeAfter(float delay, std::function<void()> action, bool unscaled) {
  return startRoutine(invokeRoutine(delay, std::move(action), unscaled));
}

}  // namespace engine
