/*
 * Carries out pending unload requests once per update, and drops loader messages unless a hub
 * exists with that log category enabled.
 */
#include "game/levels/AResourcesManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/hub/PGManager.h"

engine::ResourceFolder* AResourcesManager::resources() const { return world().service<engine::ResourceFolder>(); }

void AResourcesManager::update() {
  if (!_needUnload) return;
  // Cleared before unloading, so a request made meanwhile waits for the next update.
  _needUnload = false;
  if (engine::ResourceFolder* folder = resources()) folder->unloadUnused();
}

void AResourcesManager::DebugLog(const std::string& message) const {
  PGManager* hub = PGManager::instance.get();
  if (!hub || !hub->pgConfig.HasLog(PGLogCategories::LDResourceLoad)) return;
  engine::Log::info("[Ludora - Ressource Loader] " + message);
}
