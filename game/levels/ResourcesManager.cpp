#include "game/levels/ResourcesManager.h"

#include <random>

#include "engine/core/World.h"
#include "game/levels/DataManager.h"

void ResourcesManager::awake() {
  AResourcesManager::awake();
  if (numberMaps > LevelCatalogue::MAX_MAPS) {
    engine::Log::error("[Ludora - Ressource Loader] numberMaps " + std::to_string(numberMaps) + " is over the limit of " +
                       std::to_string(LevelCatalogue::MAX_MAPS) + "; only that many templates are looked at");
    numberMaps = LevelCatalogue::MAX_MAPS;
  }
  // Without a scene value every template present is looked at, as the authoring tool would count
  // them; numberMaps is then the number found.
  if (engine::ResourceFolder* folder = resources()) _maps = LevelCatalogue::Scan(*folder, numberMaps);
  numberMaps = static_cast<int>(_maps.size());
  setResourcesManager(this);
}

int ResourcesManager::CountMaps(engine::ResourceFolder& folder) {
  int n = 0;
  while (folder.contains<engine::Prefab>(std::string(PATH_MAP) + "Map" + std::to_string(n))) ++n;
  return n;
}

std::shared_ptr<engine::Prefab> ResourcesManager::GetMap() {
  if (mapLast) return mapLast;
  // A template that turns out not to be playable leaves the catalogue; choose again among the rest.
  while (!_maps.empty()) {
    const int slots = static_cast<int>(_maps.size());
    int i = dataManager()->GetLevel() - 1;
    if (i >= slots) {
      const int low = std::clamp(ignoreFirstMapRandom, 0, slots - 1);
      std::uniform_int_distribution<int> pick(low, slots - 1);
      i = pick(world().random());
    }
    mapLast = _GetMap(i);
    if (mapLast) return mapLast;
  }
  engine::Log::error("[Ludora - Ressource Loader] no level templates under " + std::string(PATH_MAP));
  return nullptr;
}

std::shared_ptr<engine::Prefab> ResourcesManager::_GetMap(int num) {
  const int slots = static_cast<int>(_maps.size());
  if (slots == 0) return nullptr;
  const int j = ((num % slots) + slots) % slots;
  engine::ResourceFolder* folder = resources();
  std::shared_ptr<engine::Prefab> map = folder ? _maps.Load(*folder, static_cast<size_t>(j)) : nullptr;
  numberMaps = static_cast<int>(_maps.size());
  return map;
}
