#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class FingerSelectable;
class Path;

/// Moves its object along a path while the finger that selected it is held: to the point of the
/// path's polyline nearest to the finger's ray, clamped at the ends. The path's points are read as
/// they are at each move. The object is moved through its transform, so a kinematic body on it
/// carries triggers along at the next physics step.
class PathDrag final : public Behaviour {
 public:
  Ref<Path> path;
  /// The selection that drives the drag (default: the one on this object).
  Ref<FingerSelectable> selectable;

  /// Moves to the point of the path nearest to `worldPoint` (scripted play).
  void dragTowards(const glm::vec3& worldPoint);

 protected:
  void awake() override;
  void lateUpdate() override;
};

}  // namespace engine
