#include "engine/assets/Scene.h"

#include <string>

#include "engine/assets/Prefab.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

bool loadScene(World& world, ResourceFolder& resources, std::string_view path) {
  std::shared_ptr<Prefab> scene = resources.load<Prefab>(path);
  if (!scene) {
    // A broken file already logged its line; only a missing one is reported here.
    if (!resources.contains<Prefab>(path)) Log::error("scene '" + std::string(path) + "' not found");
    return false;
  }
  world.clearScene();
  if (scene->isScene()) {
    scene->instantiateRoots(world);
  } else {
    scene->instantiate(world, nullptr);
  }
  return true;
}

}  // namespace engine
