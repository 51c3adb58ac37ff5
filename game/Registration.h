#pragma once

namespace engine {
class ComponentRegistry;
}

/// Registers every game and service component under its class name, with the fields that the
/// scene and the level templates set.
void registerGameComponents(engine::ComponentRegistry& registry);
