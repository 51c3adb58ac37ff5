#pragma once

namespace engine {
class ComponentRegistry;
}

/// Registers the sound, vibration, settings, language, connectivity, rating and notification
/// managers with their scene fields, and the engine pieces they place in the scene (the audio
/// listener, the rate popup package).
void registerMediaComponents(engine::ComponentRegistry& registry);
