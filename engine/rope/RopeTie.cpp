/*
 * Switches a tie between its targets: setting one records it and raises needsBind_, leaving the
 * bind offsets to the next step.
 */
#include "engine/rope/RopeTie.h"

#include <utility>

namespace engine {

RopeTie::RopeTie(std::vector<int> particles)
    : particles_(std::move(particles)), offsets_(particles_.size(), glm::vec3(0.0f)) {}

void RopeTie::reuse(std::span<const int> particles) {
  // Both buffers are moved out first, because the assignment below resets every field and would
  // drop their capacity.
  std::vector<int> indices = std::move(particles_);
  std::vector<glm::vec3> offsets = std::move(offsets_);
  *this = RopeTie(std::vector<int>{});
  indices.assign(particles.begin(), particles.end());
  offsets.assign(indices.size(), glm::vec3(0.0f));
  particles_ = std::move(indices);
  offsets_ = std::move(offsets);
}

void RopeTie::setStaticTarget(const RopePose& pose) {
  kind_ = RopeTieKind::Static;
  body_ = nullptr;
  bindPose_ = pose;
  // All poses start at the new target, so no distance from an earlier one remains to be caught up.
  previousPose_ = pose;
  stepPose_ = pose;
  pose_ = pose;
  catchingUp_ = false;
  heldVelocity_ = glm::vec3(0.0f);
  lastTarget_ = pose.position;
  needsBind_ = true;
}

void RopeTie::setDynamicTarget(RopeBodyLink* body) {
  if (body == nullptr) {
    clearTarget();
    return;
  }
  kind_ = RopeTieKind::Dynamic;
  body_ = body;
  needsBind_ = true;
}

void RopeTie::clearTarget() {
  kind_ = RopeTieKind::None;
  body_ = nullptr;
  needsBind_ = false;
}

}  // namespace engine
