#pragma once

namespace engine {

class ComponentRegistry;

/// Registers the interface components for prefab files under their class names (Canvas,
/// RectTransform, Image, RawImage, Text, AdvancedText, Button, Toggle, Shadow, GridLayoutGroup),
/// each with the fields a template may set. Colours are [r, g, b] or [r, g, b, a]; enums are
/// written by name ("MiddleCenter", "FixedColumnCount"); references as {"ref": "path"}.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace engine
