/*
 * Works out where a straight-down camera sits and how much it sees so that a rectangle fills the
 * band between two insets, and turns world heights back into screen shares.
 */
#include "engine/graphics/CameraFit.h"

#include <algorithm>

#include <glm/common.hpp>

namespace engine {

PlaneFit fitPlane(const PlaneFitRequest& request) {
  const glm::vec2 lo = glm::min(request.min, request.max);
  const glm::vec2 hi = glm::max(request.min, request.max);
  const glm::vec2 size = glm::max(hi - lo, glm::vec2(1e-3f));
  const float top = std::clamp(request.topInset, 0.0f, 0.9f);
  // The top inset is clamped first and the bottom takes what is left: 0.8 and 0.5 become 0.8 and
  // 0.1.
  const float bottom = std::clamp(request.bottomInset, 0.0f, 0.9f - top);
  const float band = 1.0f - top - bottom;
  const float aspect = request.aspect > 0.0f ? request.aspect : 1.0f;

  PlaneFit fit;
  fit.visibleHeight = std::max(size.y / band, size.x / aspect);
  fit.visibleWidth = fit.visibleHeight * aspect;
  // The band's middle lies (0.5 - its share from the top) of the view above the screen's centre.
  const float bandMiddle = top + band * 0.5f;
  const glm::vec2 middle = (lo + hi) * 0.5f;
  // With insets 0.2 and 0.1, bandMiddle is 0.55, so the camera sits 0.05 of the view above the
  // rectangle.
  fit.center = {middle.x, middle.y - fit.visibleHeight * (0.5f - bandMiddle)};
  return fit;
}

float screenShareOf(const PlaneFit& fit, float y) {
  if (!(fit.visibleHeight > 0.0f)) return 0.5f;
  return 0.5f - (y - fit.center.y) / fit.visibleHeight;
}

}  // namespace engine
