/*
 * Turns sphere, box and capsule descriptions into a form that is cheap to test many points
 * against, then measures signed distance and outward normal from a point to the surface. A
 * collider goes through prepareRopeCollider first, because ropeSurfaceDistance reads the segment
 * ends and inverse rotation stored there. Spheres and capsules share one path, distance to a core
 * point less the radius, while a box is solved in its own axes.
 */
#include "engine/rope/RopeCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/rope/RopeContact.h"

namespace engine {

RopeCollider RopeCollider::sphere(const glm::vec3& center, float radius) {
  RopeCollider c;
  c.shape = RopeColliderShape::Sphere;
  c.center = center;
  c.radius = radius;
  return c;
}

RopeCollider RopeCollider::box(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfExtents) {
  RopeCollider c;
  c.shape = RopeColliderShape::Box;
  c.center = center;
  c.rotation = rotation;
  c.halfExtents = halfExtents;
  return c;
}

RopeCollider RopeCollider::capsule(const glm::vec3& center, const glm::quat& rotation, float radius,
                                   float halfHeight) {
  RopeCollider c;
  c.shape = RopeColliderShape::Capsule;
  c.center = center;
  c.rotation = rotation;
  c.radius = radius;
  c.halfHeight = halfHeight;
  return c;
}

RopePreparedCollider prepareRopeCollider(const RopeCollider& collider) {
  RopePreparedCollider p;
  p.source = collider;
  // The conjugate undoes the rotation only for a unit quaternion, so the collider's rotation has
  // to be normalised.
  p.inverseRotation = glm::conjugate(collider.rotation);
  glm::vec3 extent(collider.radius);
  switch (collider.shape) {
    case RopeColliderShape::Sphere:
      break;
    case RopeColliderShape::Box: {
      const glm::mat3 r = glm::mat3_cast(collider.rotation);
      // Each world axis extent is the sum of the box axes' projections onto it.
      extent = glm::abs(r[0]) * collider.halfExtents.x + glm::abs(r[1]) * collider.halfExtents.y +
               glm::abs(r[2]) * collider.halfExtents.z;
      break;
    }
    case RopeColliderShape::Capsule: {
      const glm::vec3 axis = collider.rotation * glm::vec3(0.0f, collider.halfHeight, 0.0f);
      p.segmentA = collider.center - axis;
      p.segmentB = collider.center + axis;
      extent = glm::abs(axis) + glm::vec3(collider.radius);
      break;
    }
  }
  // The box encloses the solid alone; no margin for a particle's radius or travel is included.
  p.boundsMin = collider.center - extent;
  p.boundsMax = collider.center + extent;
  return p;
}

namespace {

void roundDistance(const glm::vec3& point, const glm::vec3& core, float radius, float& distance,
                   glm::vec3& normal) {
  const glm::vec3 d = point - core;
  // Below the threshold the division would give NaN or a meaningless direction; the distance is
  // then about -radius, the deepest possible.
  const float length = glm::length(d);
  // At the exact core there is no preferred side; push up, the game's "out of the way" direction.
  normal = length > 1e-7f ? d / length : glm::vec3(0.0f, 1.0f, 0.0f);
  distance = length - radius;
}

}  // namespace

void ropeSurfaceDistance(const RopePreparedCollider& collider, const glm::vec3& point, float& distance,
                         glm::vec3& normal) {
  const RopeCollider& c = collider.source;
  switch (c.shape) {
    case RopeColliderShape::Sphere:
      roundDistance(point, c.center, c.radius, distance, normal);
      return;
    case RopeColliderShape::Capsule: {
      const glm::vec3 ab = collider.segmentB - collider.segmentA;
      const float lengthSquared = glm::dot(ab, ab);
      // Clamping to the segment is what gives the capsule its round ends. A capsule with zero
      // halfHeight has coinciding ends and would divide by zero, so it takes t = 0 and acts as a
      // sphere.
      const float t =
          lengthSquared > 0.0f ? std::clamp(glm::dot(point - collider.segmentA, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
      roundDistance(point, collider.segmentA + ab * t, c.radius, distance, normal);
      return;
    }
    case RopeColliderShape::Box: {
      const glm::vec3 local = collider.inverseRotation * (point - c.center);
      // Each component is how far the point lies beyond that pair of faces, negative between them.
      // With half extents of 1 and a local point (2, 0.5, 0), q is (1, -0.5, -1), so the distance
      // is 1 and the normal is +x.
      const glm::vec3 q = glm::abs(local) - c.halfExtents;
      const float outside = glm::length(glm::max(q, glm::vec3(0.0f)));
      glm::vec3 localNormal;
      if (outside > 0.0f) {
        const glm::vec3 nearest = glm::clamp(local, -c.halfExtents, c.halfExtents);
        localNormal = (local - nearest) / outside;
        distance = outside;
      } else {
        // Inside: leave through the nearest face.
        int axis = 0;
        // The largest q is the least negative, hence the nearest face: (-0.5, -0.1, -0.4) picks y
        // at distance -0.1. Equal values keep the earlier axis, and a point exactly on a face also
        // lands here, with distance 0.
        if (q.y > q[axis]) axis = 1;
        if (q.z > q[axis]) axis = 2;
        localNormal = glm::vec3(0.0f);
        localNormal[axis] = local[axis] < 0.0f ? -1.0f : 1.0f;
        distance = q[axis];
      }
      normal = c.rotation * localNormal;
      return;
    }
  }
  distance = 1e30f;
  normal = glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace engine
