/*
 * Measures and searches polylines. Path turns its local points into world space and hands them to
 * the free functions, so its lengths are in world units. Distance from the first point is the
 * common measure: one function turns a distance into a point, another finds the distance of a
 * point, and the ray search picks the point nearest to a line.
 */
#include "engine/input/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/Transform.h"

namespace engine {

glm::vec3 Path::worldPoint(size_t i) const { return transform().transformPoint(points.at(i)); }

void Path::worldPoints(std::vector<glm::vec3>& out) const {
  out.clear();
  for (size_t i = 0; i < points.size(); ++i) out.push_back(worldPoint(i));
}

float Path::length() const {
  std::vector<glm::vec3> pts;
  worldPoints(pts);
  return polylineLength(pts);
}

glm::vec3 Path::pointAtFraction(float t) const {
  if (points.empty()) return transform().position();
  std::vector<glm::vec3> pts;
  worldPoints(pts);
  return pointAlongPolyline(pts, t);
}

float polylineLength(const std::vector<glm::vec3>& pts) {
  float total = 0.0f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) total += glm::length(pts[i + 1] - pts[i]);
  return total;
}

glm::vec3 pointAlongPolyline(const std::vector<glm::vec3>& pts, float t) {
  return pointAtPolylineDistance(pts, std::clamp(t, 0.0f, 1.0f) * polylineLength(pts));
}

glm::vec3 pointAtPolylineDistance(const std::vector<glm::vec3>& pts, float distance) {
  if (pts.empty()) return glm::vec3(0.0f);
  float remaining = std::max(0.0f, distance);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const float seg = glm::length(pts[i + 1] - pts[i]);
    // The last segment takes whatever distance is left, and the min stops it at the end point.
    // With segments of 3 and 4, a distance of 5 leaves 2 and lands halfway along the second; 9
    // leaves 6 and gives the last point. The seg test avoids dividing by zero.
    if (remaining <= seg || i + 2 == pts.size()) return seg > 0 ? pts[i] + (pts[i + 1] - pts[i]) * std::min(1.0f, remaining / seg) : pts[i];
    remaining -= seg;
  }
  return pts.back();
}

float polylineDistanceOf(const std::vector<glm::vec3>& pts, const glm::vec3& p) {
  float best = std::numeric_limits<float>::max();
  float at = 0.0f;
  float travelled = 0.0f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const glm::vec3 u = pts[i + 1] - pts[i];
    const float uu = glm::dot(u, u);
    const float s = uu > 1e-12f ? std::clamp(glm::dot(p - pts[i], u) / uu, 0.0f, 1.0f) : 0.0f;
    const float d = glm::length(pts[i] + u * s - p);
    const float seg = std::sqrt(uu);
    // A later segment must be nearer by more than 1e-6 to win, so on a tie, as at a shared corner,
    // the smaller distance along the path is kept.
    if (d < best - 1e-6f) {
      best = d;
      at = travelled + s * seg;
    }
    travelled += seg;
  }
  return at;
}

namespace {

// Closest point on segment [a, b] to the line o + t d (d normalised); returns the distance.
float closestOnSegmentToLine(const glm::vec3& a, const glm::vec3& b, const glm::vec3& o, const glm::vec3& d,
                             glm::vec3& onSegment) {
  const glm::vec3 u = b - a;
  const glm::vec3 w = a - o;
  const float uu = glm::dot(u, u);
  const float ud = glm::dot(u, d);
  const float uw = glm::dot(u, w);
  const float dw = glm::dot(d, w);
  const float denom = uu - ud * ud;  // |u|^2 |d|^2 - (u.d)^2 with |d| = 1
  float s = 0.0f;
  if (uu > 1e-12f) {
    // This is the s where the gap between both lines is smallest. For a segment from (0,0,0) to
    // (4,0,0) and a ray from (1,0,5) along -z, it is (0*5 + 4) / 16 = 0.25, the point (1,0,0).
    s = denom > 1e-9f * uu ? (ud * dw - uw) / denom : 0.0f;  // parallel: any point; take a
    s = std::clamp(s, 0.0f, 1.0f);
  }
  onSegment = a + u * s;
  const glm::vec3 rel = onSegment - o;
  // Taking away the part along d leaves the distance to the whole line, so points behind o count
  // as well.
  const glm::vec3 perp = rel - d * glm::dot(rel, d);
  return glm::length(perp);
}

}  // namespace

bool nearestPointOnPolylineToRay(const std::vector<glm::vec3>& pts, const glm::vec3& origin, const glm::vec3& direction,
                                 glm::vec3& out) {
  if (pts.empty()) return false;
  const float len = glm::length(direction);
  if (len < 1e-12f) return false;
  const glm::vec3 d = direction / len;
  if (pts.size() == 1) {
    out = pts[0];
    return true;
  }
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    glm::vec3 p;
    const float dist = closestOnSegmentToLine(pts[i], pts[i + 1], origin, d, p);
    if (dist < best - 1e-6f) {
      best = dist;
      out = p;
    }
  }
  return true;
}

}  // namespace engine
