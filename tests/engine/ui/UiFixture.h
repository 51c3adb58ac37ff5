#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {

/// Writes every pointer event it receives into a shared journal as "<kind> <object name>".
class PointerRecorder final : public Component,
                              public IPointerDownHandler,
                              public IPointerUpHandler,
                              public IPointerClickHandler {
 public:
  explicit PointerRecorder(std::vector<std::string>& journal) : journal_(&journal) {}
  void OnPointerDown(const PointerEventData&) override { journal_->push_back("down " + gameObject().name()); }
  void OnPointerUp(const PointerEventData&) override { journal_->push_back("up " + gameObject().name()); }
  void OnPointerClick(const PointerEventData&) override { journal_->push_back("click " + gameObject().name()); }

 private:
  std::vector<std::string>* journal_;
};

/// A world on a screen of the reference size (one pixel per canvas unit, canvas centre at
/// (624, 1344)) with input and the event system, plus helpers to build panels and to touch.
struct UiFixture : ::testing::Test {
  static constexpr double kFrame = 1.0 / 60.0;

  World world;
  Screen screen;
  InputSystem* input = nullptr;
  EventSystem* events = nullptr;
  std::vector<std::string> journal;

  UiFixture() {
    world.provide<Screen>(&screen);
    input = &world.addSystem<InputSystem>();
    events = &world.addSystem<EventSystem>(world);
  }

  GameObject& canvas(const std::string& name = "Canvas", int sortOrder = 0) {
    GameObject& o = world.createObject(name);
    o.addComponent<RectTransform>();
    o.addComponent<Canvas>().setSortOrder(sortOrder);
    return o;
  }

  /// A fixed-size rectangle centred on its parent's centre, moved by `offset` (canvas units, y up).
  GameObject& box(GameObject& parent, const std::string& name, glm::vec2 offset, glm::vec2 size) {
    GameObject& o = world.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchoredPosition(offset);
    rt.setSizeDelta(size);
    return o;
  }

  /// A box with an Image (a raycast target) and a PointerRecorder.
  GameObject& target(GameObject& parent, const std::string& name, glm::vec2 offset, glm::vec2 size = {200, 100}) {
    GameObject& o = box(parent, name, offset, size);
    o.addComponent<Image>();
    o.addComponent<PointerRecorder>(journal);
    return o;
  }

  /// The screen point of a canvas-unit offset from the centre of a reference-size screen.
  static glm::vec2 at(glm::vec2 offset) { return {624.0f + offset.x, 1344.0f - offset.y}; }

  void step() { world.runFrame(kFrame); }
  void down(glm::vec2 p, int finger = 0) {
    input->push({PointerEventType::Down, finger, p});
    step();
  }
  void move(glm::vec2 p, int finger = 0) {
    input->push({PointerEventType::Move, finger, p});
    step();
  }
  void up(glm::vec2 p, int finger = 0) {
    input->push({PointerEventType::Up, finger, p});
    step();
  }
  void tap(glm::vec2 p, int finger = 0) {
    down(p, finger);
    up(p, finger);
  }
  std::string journalText() const {
    std::string s;
    for (const auto& e : journal) s += (s.empty() ? "" : ", ") + e;
    return s;
  }
};

}  // namespace engine::test
