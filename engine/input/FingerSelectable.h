#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

/// Selected by a finger that goes down over the object: its collider (or a child's) is the
/// nearest hit of the ray from the camera, or, as a touch-friendly fallback, the object lies
/// within `selectRadius` screen pixels (of the 2688-pixel-high reference screen) of the finger.
/// While disabled it selects nothing, and disabling it drops the selection.
class FingerSelectable final : public Behaviour {
 public:
  float selectRadius = 0.0f;

  Event<>& onSelected() { return onSelected_; }
  /// The finger holding the selection, or -1.
  int selectedFinger() const { return finger_; }
  /// Selects as if `finger` went down on the object (scripted play).
  void select(int finger);
  void deselect() { finger_ = -1; }

 protected:
  void update() override;
  void onDisable() override { finger_ = -1; }

 private:
  bool hits(glm::vec2 screen) const;

  Event<> onSelected_;
  int finger_ = -1;
};

}  // namespace engine
