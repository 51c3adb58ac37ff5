#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

// Interfaces a component implements to hear the pointer. The event system looks for them on the
// object whose graphic was hit and then on its parents, up to the first object that has an
// enabled one, and calls every enabled handler of that kind on that object.

/// A finger went down on the object (or on a child without a handler of its own).
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

/// The finger that went down on this object went up, wherever it is now.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

/// A finger went down and up on this same object.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

/// A finger (or the hovering mouse) came over the object.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};

/// The finger left the object (a touch also leaves when it is lifted).
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};

}  // namespace engine
