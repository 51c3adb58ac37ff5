/*
 * Makes the objects of the SDK's screens: the rectangle helpers create and place an object, then
 * image(), text() and button() add a component to it. Touches are off by default, so decorations
 * and labels let a press through to what lies under them. Put the image on an object before its
 * button.
 */
#include "engine/sdk/ads/AdOverlayWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::adwidgets {

GameObject& canvasRoot(World& world, const std::string& name, int sortOrder) {
  GameObject& root = world.createObject(name);
  world.dontDestroyOnLoad(root);
  // Anchors on opposite corners with no extra size make the root follow the screen's size.
  auto& rt = root.addComponent<RectTransform>();
  rt.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rt.setSizeDelta({0.0f, 0.0f});
  root.addComponent<Canvas>().setSortOrder(sortOrder);
  root.setActive(false);
  return root;
}

GameObject& box(GameObject& parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                glm::vec2 position, glm::vec2 size, glm::vec2 pivot) {
  GameObject& o = parent.world().createObject(name, &parent);
  auto& rt = o.addComponent<RectTransform>();
  // The size is added to the distance between the anchors. Over a parent 1000 wide, anchors 0 and
  // 1 with a width of -440 give 560; with both anchors on one point, the size is the size itself.
  rt.setAnchors(anchorMin, anchorMax);
  rt.setPivot(pivot);
  rt.setAnchoredPosition(position);
  rt.setSizeDelta(size);
  return o;
}

GameObject& at(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  return box(parent, name, anchor, anchor, position, size);
}

GameObject& fill(GameObject& parent, const std::string& name) {
  return box(parent, name, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
}

Image& image(GameObject& object, glm::vec4 color, float cornerRadius, bool takesTouches) {
  Image& i = object.addComponent<Image>();
  i.setColor(color);
  i.setCornerRadius(cornerRadius);
  i.setRaycastTarget(takesTouches);
  return i;
}

Text& text(GameObject& object, const std::string& value, int fontSize, glm::vec4 color, TextAnchor alignment,
           bool bold) {
  Text& t = object.addComponent<Text>();
  t.setText(value);
  t.setFontSize(fontSize);
  t.setColor(color);
  t.setAlignment(alignment);
  t.setBold(bold);
  // A label usually covers its button, and would take the press meant for it if it accepted
  // touches.
  t.setRaycastTarget(false);
  return t;
}

Button& button(GameObject& object, std::function<void()> onClick) {
  // image() leaves touches off unless asked, so the button switches them on for its own
  // background.
  if (Image* i = object.getComponent<Image>()) i->setRaycastTarget(true);
  Button& b = object.addComponent<Button>();
  b.onClick().addListener(std::move(onClick));
  return b;
}

}  // namespace engine::adwidgets
