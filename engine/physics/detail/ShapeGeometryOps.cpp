/*
 * Checks box, sphere and capsule dimensions, builds the matching Bullet shapes, and computes their
 * volumes and ray hits. The ray code works in the shape's own frame, centred on the origin, and
 * sends each type to its own solver. A ray starting inside a shape is flagged rather than reported
 * as a hit. Capsule code goes through cylinderHalfLength, so building, volume and rays agree on
 * the length of the straight part.
 */
#include "engine/physics/detail/ShapeGeometryOps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <glm/geometric.hpp>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace engine::physics_detail {
namespace {

constexpr float kPi = 3.14159265358979f;
// Bullet rounds box corners by the margin; keep it well inside thin boxes.
constexpr float kBoxMargin = 0.04f;

bool finite(float v) { return std::isfinite(v); }

std::string describe(const char* what, float value, const char* rule) {
  char buf[160];
  // snprintf cuts the text to the buffer, and %g also prints NaN and infinity legibly.
  std::snprintf(buf, sizeof buf, "%s %g %s", what, static_cast<double>(value), rule);
  return buf;
}

int axisIndex(Axis a) { return a == Axis::X ? 0 : a == Axis::Y ? 1 : 2; }

// Entry distance of a ray (origin outside) into a sphere at `center`; < 0 when missed.
float raySphereEntry(const btVector3& o, const btVector3& d, const btVector3& center, float r) {
  const btVector3 m = o - center;
  // With unit d, the surface is met where t*t + 2*b*t + c = 0. From (-5,0,0) along +x to a unit
  // sphere at the origin: b = -5, c = 24, disc = 1, so the entry is at 4.
  const float b = m.dot(d);
  const float c = m.length2() - r * r;
  if (c >= 0.0f && b > 0.0f) return -1.0f;  // outside (or on it) and heading away
  const float disc = b * b - c;
  if (disc < 0.0f) return -1.0f;
  // The smaller root is the entry. Rounding can push it just below zero for an origin at the
  // surface, and a negative value would read as a miss.
  return std::max(0.0f, -b - std::sqrt(disc));
}

// Clips the ray against three slabs, keeping the latest entry and earliest exit. For half extents
// of 1, an origin at (-3,0,0) and direction +x, the x slab gives 2 and 4, the others are parallel,
// and the hit is at 2 with normal (-1,0,0).
LocalRayResult rayBox(const btVector3& he, const btVector3& o, const btVector3& d, float maxDistance) {
  LocalRayResult r;
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Skipping a nearly parallel axis avoids dividing by zero; the origin's position alone decides
    // that slab.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -he[i] || o[i] > he[i]) return r;  // parallel to this slab and outside it
      continue;
    }
    float t1 = (-he[i] - o[i]) / d[i];
    float t2 = (he[i] - o[i]) / d[i];
    // The face entered first faces against the ray.
    float sign = d[i] > 0.0f ? -1.0f : 1.0f;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tEnter) {
      tEnter = t1;
      enterAxis = i;
      enterSign = sign;
    }
    tExit = std::min(tExit, t2);
  }
  // Either the slab intervals do not overlap, or the whole box lies behind the origin.
  if (tEnter > tExit || tExit < 0.0f) return r;
  if (tEnter < 0.0f || enterAxis < 0) {
    r.startsInside = true;
    return r;
  }
  if (tEnter > maxDistance) return r;
  r.hit = true;
  r.distance = tEnter;
  r.normal = btVector3(0, 0, 0);
  r.normal[enterAxis] = enterSign;
  return r;
}

LocalRayResult raySphere(float radius, const btVector3& o, const btVector3& d, float maxDistance) {
  LocalRayResult r;
  // The comparison is strict, so an origin exactly on the surface goes on to the entry test:
  // heading inwards it hits at distance 0, heading away it misses.
  if (o.length2() < radius * radius) {
    r.startsInside = true;
    return r;
  }
  const float t = raySphereEntry(o, d, btVector3(0, 0, 0), radius);
  if (t < 0.0f || t > maxDistance) return r;
  r.hit = true;
  r.distance = t;
  r.normal = (o + d * t) / radius;
  return r;
}

// The capsule is the union of a cylinder's side and two end spheres; for an origin outside the
// union the entry is the nearest entry into any of them.
LocalRayResult rayCapsule(const ShapeGeometry& g, const btVector3& o, const btVector3& d, float maxDistance) {
  LocalRayResult r;
  const int k = axisIndex(g.axis);
  const float c = cylinderHalfLength(g);
  const float radius = g.radius;
  btVector3 nearestOnAxis(0, 0, 0);
  // The origin is inside when it is nearer than the radius to the closest point of the core
  // segment.
  nearestOnAxis[k] = std::clamp(o[k], -c, c);
  if ((o - nearestOnAxis).length2() < radius * radius) {
    r.startsInside = true;
    return r;
  }
  float best = std::numeric_limits<float>::infinity();
  btVector3 bestNormal(0, 0, 0);

  btVector3 op = o;
  btVector3 dp = d;
  // Dropping the axis component turns the endless cylinder into a circle. dp is then no longer
  // unit length, so the quadratic below keeps its factor a.
  op[k] = 0.0f;
  dp[k] = 0.0f;
  const float a = dp.length2();
  // A ray along the axis cannot enter through the side, so the end spheres decide alone.
  if (a > 1e-12f) {
    const float b = op.dot(dp);
    const float cc = op.length2() - radius * radius;
    const float disc = b * b - a * cc;
    if (disc >= 0.0f) {
      const float t = (-b - std::sqrt(disc)) / a;
      const float along = o[k] + t * d[k];
      // An entry beyond the straight part belongs to a cap. With radius 0.5, height 2 along Y,
      // origin (-3,0,0) and direction +x, c is 0.5, t is 2.5 and along is 0, so the side is hit.
      if (t >= 0.0f && along >= -c && along <= c) {
        best = t;
        bestNormal = (op + dp * t) / radius;
      }
    }
  }
  for (float end : {-c, c}) {
    btVector3 center(0, 0, 0);
    center[k] = end;
    const float t = raySphereEntry(o, d, center, radius);
    if (t >= 0.0f && t < best) {
      best = t;
      bestNormal = (o + d * t - center) / radius;
    }
  }
  // A miss leaves best at infinity, so for a finite maxDistance this test rejects misses and
  // distant hits alike.
  if (best > maxDistance) return r;
  r.hit = true;
  r.distance = best;
  r.normal = bestNormal;
  return r;
}

}  // namespace

// Reports the first bad value it meets. Finiteness is tested explicitly because NaN would pass the
// range comparisons.
std::string validateGeometry(const ShapeGeometry& g) {
  switch (g.type) {
    case ShapeType::Box:
      for (int i = 0; i < 3; ++i) {
        if (!finite(g.halfExtents[i]) || g.halfExtents[i] <= 0.0f) {
          static const char* kNames[] = {"box halfExtents.x", "box halfExtents.y", "box halfExtents.z"};
          return describe(kNames[i], g.halfExtents[i], "must be a finite number > 0");
        }
      }
      return {};
    case ShapeType::Sphere:
      if (!finite(g.radius) || g.radius <= 0.0f) return describe("sphere radius", g.radius, "must be a finite number > 0");
      return {};
    case ShapeType::Capsule:
      if (!finite(g.radius) || g.radius <= 0.0f) return describe("capsule radius", g.radius, "must be a finite number > 0");
      // A height below twice the radius is accepted: radius 0.5 and height 0.6 clamp the straight
      // part to 0, leaving a sphere.
      if (!finite(g.height) || g.height < 0.0f) return describe("capsule height", g.height, "must be a finite number >= 0");
      if (g.axis != Axis::X && g.axis != Axis::Y && g.axis != Axis::Z) {
        return describe("capsule axis", static_cast<float>(g.axis), "must be X, Y or Z");
      }
      return {};
  }
  return describe("shape type", static_cast<float>(g.type), "is not Box, Sphere or Capsule");
}

// The margin is 0.04 once the smallest half extent reaches 0.2; a half extent of 0.05 gives 0.01.
float boxMargin(const ShapeGeometry& g) {
  return std::min(kBoxMargin, 0.2f * std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z}));
}

std::unique_ptr<btConvexInternalShape> makeBulletShape(const ShapeGeometry& g) {
  switch (g.type) {
    case ShapeType::Box: {
      auto box = std::make_unique<btBoxShape>(btVector3(g.halfExtents.x, g.halfExtents.y, g.halfExtents.z));
      box->setMargin(boxMargin(g));
      return box;
    }
    case ShapeType::Sphere:
      return std::make_unique<btSphereShape>(g.radius);
    case ShapeType::Capsule: {
      // Bullet's capsule height excludes the caps, while g.height includes them: height 2 with
      // radius 0.5 passes 1.
      const float cylinder = 2.0f * cylinderHalfLength(g);
      switch (g.axis) {
        case Axis::X: return std::make_unique<btCapsuleShapeX>(g.radius, cylinder);
        case Axis::Y: return std::make_unique<btCapsuleShape>(g.radius, cylinder);
        case Axis::Z: return std::make_unique<btCapsuleShapeZ>(g.radius, cylinder);
      }
      break;
    }
  }
  return nullptr;
}

float shapeVolume(const ShapeGeometry& g) {
  switch (g.type) {
    case ShapeType::Box: return 8.0f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    case ShapeType::Sphere: return 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
    case ShapeType::Capsule: {
      const float r = g.radius;
      // The straight part plus one full sphere made of the two caps.
      return kPi * r * r * 2.0f * cylinderHalfLength(g) + 4.0f / 3.0f * kPi * r * r * r;
    }
  }
  return 0.0f;
}

// The direction must be unit length, since the sphere test assumes it and distances are measured
// along it.
LocalRayResult rayAgainstShape(const ShapeGeometry& g, const btVector3& origin, const btVector3& dir,
                               float maxDistance) {
  switch (g.type) {
    case ShapeType::Box:
      return rayBox(btVector3(g.halfExtents.x, g.halfExtents.y, g.halfExtents.z), origin, dir, maxDistance);
    case ShapeType::Sphere: return raySphere(g.radius, origin, dir, maxDistance);
    case ShapeType::Capsule: return rayCapsule(g, origin, dir, maxDistance);
  }
  return {};
}

}  // namespace engine::physics_detail
