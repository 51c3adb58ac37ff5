#pragma once

#include <glm/vec2.hpp>

#include <vector>

#include "engine/core/System.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiWalk.h"

namespace engine {

class GameObject;
class Graphic;
class World;

/// Routes the fingers of the input module to the interface, at the start of each frame (after
/// the input system has applied its events, before any behaviour updates), like the common
/// toolkits do:
///
/// - down: to the topmost raycast target under the finger (the canvas drawn last, then the
///   object drawn last in it), bubbling from its object up to the first one with an enabled
///   IPointerDownHandler; that object (or, without one, the click handler's) takes the press;
/// - up: to the object that took the press, wherever the finger is now;
/// - click: after the up, when the finger is released over the same click handler it went down on;
/// - enter / exit: as the object under the finger changes (the first finger, which is also the
///   mouse, hovers while up; other fingers only while they touch).
///
/// Handlers on disabled components or inactive objects receive nothing; a non-interactable
/// button still takes the pointer (and so blocks what lies under it) but ignores it. Handlers
/// may change the hierarchy: every object is held by a reference that empties when destroyed.
class EventSystem final : public System {
 public:
  explicit EventSystem(World& world);

  int order() const override { return 400; }
  void beginFrame(World& world) override;

  /// The topmost raycast target under a screen point, or nullptr.
  Graphic* raycast(glm::vec2 screenPoint);
  /// Whether a screen point is over a raycast target of the interface (world input such as
  /// dragging a pin ignores such touches).
  bool isPointerOverUI(glm::vec2 screenPoint) { return raycast(screenPoint) != nullptr; }
  /// Whether the current press of a finger went down over the interface (false when it is up).
  bool isPressOverUI(int fingerId) const;
  /// What the interface knows about a finger, or nullptr for an id the input does not have.
  const PointerEventData* pointer(int fingerId) const;

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
    bool pressOverUI = false;
    /// Where and at which hierarchy version the finger was last looked under; while neither
    /// changes (and it does not go down or up) the last answer stands.
    bool cast = false;
    glm::vec2 castAt{0.0f};
    uint64_t castVersion = 0;
  };

  GameObject* hitObject(glm::vec2 screenPoint);
  /// What lies under a tracked finger this frame, cast again only when something changed.
  GameObject* underFinger(PointerState& s, glm::vec2 position, bool changed);
  void updateHover(PointerState& s, GameObject* hit);
  void press(PointerState& s, GameObject* hit);
  void release(PointerState& s, GameObject* hit);

  World& world_;
  UiWalker walker_;
  std::vector<PointerState> pointers_;

 public:
  /// Interface ray casts so far (each finger's, each frame it moved, was pressed or released,
  /// or the interface changed under it).
  uint64_t raycasts() const { return raycasts_; }

 private:
  uint64_t raycasts_ = 0;
};

}  // namespace engine
