/*
 * Turns polylines into flat strips that face the camera. Each point yields two vertices, pushed to
 * either side of the line as the eye sees it, and each segment joins two such pairs with two
 * triangles. Output is appended, so many lines can share one pair of buffers.
 */
#include "engine/render/LineBuilder.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kMiterLimit = 2.0f;
constexpr float kEpsilon = 1e-6f;

// Side direction of a segment running along `dir`, seen from `eye`. Falls back to any
// perpendicular when the segment points straight at the camera.
glm::vec3 sideOf(glm::vec3 dir, glm::vec3 toEye) {
  glm::vec3 side = glm::cross(dir, toEye);
  float len = glm::length(side);
  // The cross product shrinks to zero as the two directions line up, and dividing by its length
  // would then give NaN. The substitute axis is Y unless `dir` itself runs close to Y, which keeps
  // the second product well away from zero.
  if (len < kEpsilon) {
    side = glm::cross(dir, std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0));
    len = glm::length(side);
  }
  return side / len;
}

}  // namespace

uint32_t packColor(glm::vec4 color) {
  // Adding 0.5 makes the casts below round: 0.5 becomes 128. A full channel reaches 255.5, which
  // still truncates to 255, so none spills into the next byte.
  const glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
  return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24;
}

void appendLineStrip(std::span<const glm::vec3> points, float width, uint32_t color, bool closed,
                     glm::vec3 eye, std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices) {
  const size_t n = points.size();
  if (n < 2 || !(width > 0.0f)) return;
  const float half = width * 0.5f;

  // Direction into and out of point i, skipping repeated points; zero when there is none.
  auto direction = [&](size_t from, int step) -> glm::vec3 {
    size_t j = from;
    for (size_t k = 1; k < n; ++k) {
      if (step > 0) {
        if (j + 1 >= n && !closed) return glm::vec3(0.0f);
        j = (j + 1) % n;
      } else {
        if (j == 0 && !closed) return glm::vec3(0.0f);
        j = (j + n - 1) % n;
      }
      const glm::vec3 d = step > 0 ? points[j] - points[from] : points[from] - points[j];
      const float len = glm::length(d);
      if (len > kEpsilon) return d / len;
    }
    return glm::vec3(0.0f);
  };

  const uint32_t first = static_cast<uint32_t>(vertices.size());
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3 p = points[i];
    glm::vec3 in = direction(i, -1);
    glm::vec3 out = direction(i, +1);
    if (in == glm::vec3(0.0f)) in = out;
    if (out == glm::vec3(0.0f)) out = in;
    if (in == glm::vec3(0.0f)) in = out = glm::vec3(1, 0, 0);  // every point the same
    glm::vec3 toEye = eye - p;
    const float eyeLen = glm::length(toEye);
    toEye = eyeLen > kEpsilon ? toEye / eyeLen : glm::vec3(0, 0, 1);

    const glm::vec3 sideIn = sideOf(in, toEye);
    const glm::vec3 sideOut = sideOf(out, toEye);
    glm::vec3 miter = sideIn + sideOut;
    const float miterLen = glm::length(miter);
    float scale = 1.0f;
    if (miterLen < kEpsilon) {
      miter = sideOut;  // the line doubles back on itself
    } else {
      miter /= miterLen;
      // Dividing by the cosine of half the turn keeps the strip's width even through a corner: a
      // 90 degree turn gives 1 / 0.707 = 1.41. Past 120 degrees the limit of 2 takes over.
      scale = std::min(1.0f / std::max(glm::dot(miter, sideOut), kEpsilon), kMiterLimit);
    }
    const glm::vec3 offset = miter * (half * scale);
    vertices.push_back({p + offset, 1.0f, color});
    vertices.push_back({p - offset, -1.0f, color});
  }

  const uint32_t segments = static_cast<uint32_t>(closed ? n : n - 1);
  for (uint32_t s = 0; s < segments; ++s) {
    const uint32_t a = first + 2 * s;
    // The modulo wraps only for a closing segment: with 3 points and `first` 0, segment 2 joins
    // vertices 4 and 5 back to 0 and 1.
    const uint32_t b = first + 2 * ((s + 1) % static_cast<uint32_t>(n));
    indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
}

}  // namespace engine
