#pragma once

namespace engine {
class ComponentRegistry;
}

/// Registers the backend client, session analytics and the attribution and social adapters.
void registerAnalyticsComponents(engine::ComponentRegistry& registry);
