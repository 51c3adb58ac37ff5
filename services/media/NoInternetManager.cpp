/*
 * Shows or hides the offline overlay from a reachability query made on each CheckInternet call.
 */
#include "services/media/NoInternetManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Reachability.h"

// Defined here, where Reachability is complete, because the header only forward-declares the type
// held by _own.
NoInternetManager::NoInternetManager() = default;
NoInternetManager::~NoInternetManager() = default;

void NoInternetManager::awake() {
  BaseManager::awake();
  if (canvas) canvas->setActive(false);
  // Made now, so the per-frame check never allocates.
  if (!world().service<engine::Reachability>()) _own = std::make_unique<engine::Reachability>();
}

engine::Reachability* NoInternetManager::reachability() {
  // Looked up on each call, so a service provided after awake takes precedence over _own.
  if (engine::Reachability* provided = world().service<engine::Reachability>()) return provided;
  if (!_own) _own = std::make_unique<engine::Reachability>();
  return _own.get();
}

void NoInternetManager::CheckInternet() {
  ++checks;
  const bool offline = reachability()->get(world().time().realtimeSinceStartup) == engine::NetworkReachability::None;
  // Touches the overlay only when its state differs from the answer.
  if (canvas && canvas->activeSelf() != offline) canvas->setActive(offline);
}
