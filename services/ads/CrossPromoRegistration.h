#pragma once

namespace engine {
class ComponentRegistry;
}

/// Registers the cross-promotion box, its protocol component and its video player.
void registerCrossPromoComponents(engine::ComponentRegistry& registry);
