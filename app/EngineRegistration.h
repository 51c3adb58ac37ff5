#pragma once

namespace engine {
class ComponentRegistry;
}

namespace app {

/// Registers every engine component that prefab files use (physics, graphics, input, rope,
/// interface, animation) under its class name.
void registerEngineComponents(engine::ComponentRegistry& registry);

}  // namespace app
