#include "game/levels/ResourcesManager.h"

#include <random>

#include "engine/core/World.h"
#include "game/levels/DataManager.h"

void ResourcesManager::awake() {
  AResourcesManager::awake();
  // numberMaps is counted from the templates present, as the authoring tool would.
  if (numberMaps <= 0) {
    if (engine::ResourceFolder* folder = resources()) numberMaps = CountMaps(*folder);
  }
  _maps.assign(static_cast<size_t>(std::max(numberMaps, 0)), nullptr);
  setResourcesManager(this);
}

int ResourcesManager::CountMaps(engine::ResourceFolder& folder) {
  int n = 0;
  while (folder.contains<engine::Prefab>(std::string(PATH_MAP) + "Map" + std::to_string(n))) ++n;
  return n;
}

std::shared_ptr<engine::Prefab> ResourcesManager::GetMap() {
  if (mapLast) return mapLast;
  if (_maps.empty()) {
    engine::Log::error("[Ludora - Ressource Loader] no level templates under " + std::string(PATH_MAP));
    return nullptr;
  }
  const int slots = static_cast<int>(_maps.size());
  int i = dataManager()->GetLevel() - 1;
  if (i >= slots) {
    const int low = std::clamp(ignoreFirstMapRandom, 0, slots - 1);
    std::uniform_int_distribution<int> pick(low, slots - 1);
    i = pick(world().random());
  }
  mapLast = _GetMap(i);
  return mapLast;
}

std::shared_ptr<engine::Prefab> ResourcesManager::_GetMap(int num) {
  const int slots = static_cast<int>(_maps.size());
  const int j = ((num % slots) + slots) % slots;
  std::shared_ptr<engine::Prefab>& slot = _maps[static_cast<size_t>(j)];
  if (!slot) slot = Load<engine::Prefab>(std::string(PATH_MAP) + "Map" + std::to_string(j));
  return slot;
}
