#pragma once

namespace engine {

class ComponentRegistry;

/// Registers Rope, RopeAttachment and RopeSolver for prefab files.
void registerRopeComponents(ComponentRegistry& registry);

}  // namespace engine
