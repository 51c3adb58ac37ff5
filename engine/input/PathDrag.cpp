#include "engine/input/PathDrag.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/FingerSelectable.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Path.h"
#include "engine/input/PointerView.h"

namespace engine {

void PathDrag::awake() {
  if (!selectable) selectable = Ref<FingerSelectable>(gameObject().getComponent<FingerSelectable>());
}

void PathDrag::lateUpdate() {
  if (!path || !selectable || selectable->selectedFinger() < 0) return;
  const InputSystem* input = world().system<InputSystem>();
  const PointerView* view = world().service<PointerView>();
  if (!input || !view) return;
  const Finger* f = input->finger(selectable->selectedFinger());
  if (!f || !f->held) return;
  glm::vec3 origin, direction;
  if (!view->screenRay(f->position, origin, direction)) return;
  thread_local std::vector<glm::vec3> pts;
  path->worldPoints(pts);
  glm::vec3 p;
  if (nearestPointOnPolylineToRay(pts, origin, direction, p)) moveToward(pts, p);
}

void PathDrag::dragTowards(const glm::vec3& worldPoint) {
  if (!path || !isActiveAndEnabled()) return;
  thread_local std::vector<glm::vec3> pts;
  path->worldPoints(pts);
  if (pts.empty()) return;
  // A ray straight through the point along the view axis finds the nearest path point in the plane.
  glm::vec3 p;
  if (nearestPointOnPolylineToRay(pts, worldPoint + glm::vec3(0, 0, 10), glm::vec3(0, 0, -1), p)) moveToward(pts, p);
}

void PathDrag::moveToward(const std::vector<glm::vec3>& pts, const glm::vec3& onPath) {
  if (!(maxSpeed > 0.0f)) {
    transform().setPosition(onPath);
    return;
  }
  const float step = maxSpeed * world().time().deltaTime;
  const glm::vec3 here = transform().position();
  const float from = polylineDistanceOf(pts, here);
  const glm::vec3 onTrack = pointAtPolylineDistance(pts, from);
  // Off the path (its points were moved away from under the object): back onto it first.
  const float off = glm::length(onTrack - here);
  if (off > step) {
    transform().setPosition(here + (onTrack - here) * (step / off));
    return;
  }
  const float to = polylineDistanceOf(pts, onPath);
  const float along = step - off;
  transform().setPosition(pointAtPolylineDistance(pts, from + std::clamp(to - from, -along, along)));
}

}  // namespace engine
