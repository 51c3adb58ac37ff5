#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Rigidbody;
class Rope;
}

/// What a repair put right (see RestPose::Repair).
struct PoseRepair {
  int transforms = 0;  ///< objects put back into their rest placement
  int bodies = 0;      ///< bodies stopped
  int ropes = 0;       ///< ropes built again from their settings
  bool any() const { return transforms + bodies + ropes > 0; }
};

/// The placement of an object and everything below it at rest, taken right after its copy was
/// made (so it is its template's), to rebuild from when a reset finds state that is not finite.
/// A body whose speed became NaN or infinite carries it into every later step, and a rope tied
/// to it follows within a step: no reset may let such state through. Numbers far beyond anything
/// a level holds (100 km out, 10 km/s) count as broken too: they overflow within a few steps.
class RestPose {
 public:
  /// The local placement of `root` and of every object below it as it is now.
  static RestPose Capture(engine::GameObject& root);

  /// When any transform or body under the captured root, or any particle of `ropes`, is not
  /// finite: every captured object gets its rest placement back (the root only when its own
  /// placement is not finite: the reset has just placed it), every body below the root is
  /// stopped and moved there, and each rope with a non-finite particle is built again from its
  /// settings (its attachments tie it again at its next step). Logs one line naming `what` when
  /// it rebuilt anything. With everything finite it changes nothing.
  PoseRepair Repair(const std::string& what, const std::vector<engine::Rope*>& ropes = {}) const;

  /// Whether the transforms and bodies under the captured root and `ropes` are all finite.
  bool Finite(const std::vector<engine::Rope*>& ropes = {}) const;
  /// The first object, body or particle that is not, for the log line; "" when all are.
  std::string FirstBroken(const std::vector<engine::Rope*>& ropes = {}) const;

 private:
  struct Placement {
    engine::Ref<engine::GameObject> object;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  engine::Ref<engine::GameObject> _root;
  std::vector<Placement> _placements;
  /// Scratch of the checks, which run on every reset and allocate nothing once it has grown.
  mutable std::vector<engine::Rigidbody*> _bodies;
};
