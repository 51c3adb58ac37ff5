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
namespace {

// The path in world space, worked out again on every drag frame into storage that is sized when
// a drag component wakes (a level load), so dragging allocates nothing.
std::vector<glm::vec3>& scratchPoints() {
  thread_local std::vector<glm::vec3> pts;
  return pts;
}

}  // namespace

void PathDrag::awake() {
  if (!selectable) selectable = Ref<FingerSelectable>(gameObject().getComponent<FingerSelectable>());
  std::vector<glm::vec3>& pts = scratchPoints();
  const size_t wanted = std::max<size_t>(64, path ? 2 * path->points.size() : 0);
  if (pts.capacity() < wanted) pts.reserve(wanted);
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
  std::vector<glm::vec3>& pts = scratchPoints();
  path->worldPoints(pts);
  glm::vec3 p;
  if (nearestPointOnPolylineToRay(pts, origin, direction, p)) moveToward(pts, p);
}

void PathDrag::dragTowards(const glm::vec3& worldPoint) {
  if (!path || !isActiveAndEnabled()) return;
  std::vector<glm::vec3>& pts = scratchPoints();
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
