#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

/// An ordered, editable list of points in the local space of its object: a track that a drag
/// follows and a line draws. Readers take the points as they are at each use, so edits made at
/// run time take effect at once.
class Path final : public Component {
 public:
  std::vector<glm::vec3> points;

  size_t count() const { return points.size(); }
  glm::vec3 worldPoint(size_t i) const;
  /// Every point in world space (into `out`, which keeps its capacity).
  void worldPoints(std::vector<glm::vec3>& out) const;
  /// Length of the polyline in world units.
  float length() const;
  /// The world point at fraction `t` (0..1, clamped) of the polyline's length.
  glm::vec3 pointAtFraction(float t) const;
};

/// Length of a polyline.
float polylineLength(const std::vector<glm::vec3>& pts);
/// The point at fraction `t` (0..1, clamped) of a polyline's length; the origin when empty.
glm::vec3 pointAlongPolyline(const std::vector<glm::vec3>& pts, float t);
/// The point `distance` units along a polyline from its first point (clamped to its ends); the
/// origin when empty.
glm::vec3 pointAtPolylineDistance(const std::vector<glm::vec3>& pts, float distance);
/// How far along a polyline (from its first point) its point nearest to `p` lies; 0 when empty.
float polylineDistanceOf(const std::vector<glm::vec3>& pts, const glm::vec3& p);

/// The point of the polyline `pts` (world space) nearest to the line through `origin` along
/// `direction` (a ray from the camera), segment by segment and clamped at the ends. Returns
/// false for an empty polyline.
bool nearestPointOnPolylineToRay(const std::vector<glm::vec3>& pts, const glm::vec3& origin, const glm::vec3& direction,
                                 glm::vec3& out);

}  // namespace engine
