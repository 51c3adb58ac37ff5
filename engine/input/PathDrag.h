#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class FingerSelectable;
class Path;

/// Moves its object along a path while the finger that selected it is held: toward the point of
/// the path's polyline nearest to the finger's ray, clamped at the ends. The path's points are read
/// as they are at each move. The object is moved through its transform, so a kinematic body on it
/// carries triggers along at the next physics step.
class PathDrag final : public Behaviour {
 public:
  Ref<Path> path;
  /// The selection that drives the drag (default: the one on this object).
  Ref<FingerSelectable> selectable;
  /// Units per second the object may travel (0: it goes to the finger's point at once). It travels
  /// along the path from where it is, so a path that grows or changes under a finger held far
  /// ahead, or a finger that flicks, never makes it jump.
  float maxSpeed = 0.0f;

  /// Moves to the point of the path nearest to `worldPoint` (scripted play).
  void dragTowards(const glm::vec3& worldPoint);

 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  /// One frame's move toward `onPath`, a point of the polyline `pts`.
  void moveToward(const std::vector<glm::vec3>& pts, const glm::vec3& onPath);
};

}  // namespace engine
