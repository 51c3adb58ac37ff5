#pragma once

#include <string_view>

namespace engine {

class ResourceFolder;
class World;

/// Replaces the current scene by the scene file at `path` (a prefab in the {"roots": [...]}
/// form; a plain object template becomes a scene of one root). Objects marked persistent stay.
/// The old scene is destroyed at once, so call it between frames or from a frame hook of an
/// object that survives (a persistent one), never from a hook of a scene object. On a missing or
/// broken file, logs one line and keeps the current scene.
bool loadScene(World& world, ResourceFolder& resources, std::string_view path);

}  // namespace engine
