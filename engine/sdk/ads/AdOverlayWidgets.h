#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/TextAnchor.h"

namespace engine {

class Button;
class GameObject;
class Image;
class Text;
class World;

/// Small builders for the SDK's own screens, which it makes in code (no template files).
namespace adwidgets {

/// A persistent root with a canvas drawn at `sortOrder`, stretched over the screen, inactive.
GameObject& canvasRoot(World& world, const std::string& name, int sortOrder);
/// A rectangle under `parent`: anchored between `anchorMin` and `anchorMax` of the parent,
/// its pivot moved by `position` (canvas units, y up) and sized by `size`.
GameObject& box(GameObject& parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
/// A box of fixed size at `position` from the point `anchor` of the parent.
GameObject& at(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
/// A box over the whole parent.
GameObject& fill(GameObject& parent, const std::string& name);
Image& image(GameObject& object, glm::vec4 color, float cornerRadius = 0.0f, bool takesTouches = false);
Text& text(GameObject& object, const std::string& value, int fontSize, glm::vec4 color,
           TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = false);
/// A button on an object that has an image (the pressed tint darkens it).
Button& button(GameObject& object, std::function<void()> onClick);

}  // namespace adwidgets
}  // namespace engine
