#pragma once

namespace engine {
class ComponentRegistry;
}

/// Registers the components of the game's presentation: the level framing and the small effects
/// that give the body's moments their feel.
void registerLookComponents(engine::ComponentRegistry& registry);
