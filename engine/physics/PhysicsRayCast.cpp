// PhysicsWorld: ray casts.

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ShapeGeometryOps.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using physics_detail::toBt;
using physics_detail::toGlm;

// Exact ray tests against every enabled shape. A level holds about a hundred shapes, where a
// linear pass costs about a microsecond; it needs no broadphase bounds (which lag a step behind
// moving bodies) and gives the same answer whatever the order of Bullet's trees.
std::optional<RayHit> PhysicsWorld::rayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            const RayFilter& filter) const {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) ||
      !std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
      std::isnan(maxDistance)) {
    Log::warning("PhysicsWorld::rayCast: origin, direction and maxDistance must be finite numbers");
    return std::nullopt;
  }
  const float length = glm::length(direction);
  if (!(maxDistance > 0.0f) || !(length > 0.0f)) return std::nullopt;
  const Impl& w = *impl_;
  const btVector3 o = toBt(origin);
  const btVector3 d = toBt(direction / length);

  float best = maxDistance;
  bool found = false;
  std::uint32_t bestShape = 0;
  btVector3 bestNormal(0, 0, 0);
  w.shapes.forEach([&](std::uint32_t index, const Impl::ShapeRecord& rec) {
    if (!rec.def.enabled || (rec.def.trigger && !filter.hitTriggers)) return;
    if (!filter.ignoreBody.isNull() && w.bodies.handle(rec.body) == filter.ignoreBody) return;
    const btTransform& body = w.bodies.at(rec.body).rigid->getWorldTransform();
    // A shape whose bounding sphere the ray passes by (within the nearest hit so far) cannot be
    // hit: skipped before the exact test, with a margin for rounding, so answers are unchanged.
    // Its centre is the origin of body * inCom, worked out alone: most shapes go no further.
    const btVector3 toCenter = body(rec.inCom.getOrigin()) - o;
    const float along = std::clamp(toCenter.dot(d), 0.0f, best);
    const float reach2 = physics_detail::boundingRadiusSquared(rec.def.geometry) * 1.002f + 1e-6f;
    if ((toCenter - d * along).length2() > reach2) return;
    const btTransform t = body * rec.inCom;
    const btVector3 localOrigin = t.invXform(o);
    const btVector3 localDir = t.getBasis().transpose() * d;
    const physics_detail::LocalRayResult r = physics_detail::rayAgainstShape(rec.def.geometry, localOrigin, localDir, best);
    // Strictly nearer only: on a tie the shape met first (the smaller id) stays.
    if (!r.hit || (found && r.distance >= best)) return;
    found = true;
    best = r.distance;
    bestShape = index;
    bestNormal = t.getBasis() * r.normal;
  });
  if (!found) return std::nullopt;
  const Impl::ShapeRecord& rec = w.shapes.at(bestShape);
  RayHit hit;
  hit.shape = w.shapes.handle(bestShape);
  hit.body = w.bodies.handle(rec.body);
  hit.distance = best;
  hit.point = toGlm(o + d * best);
  hit.normal = toGlm(bestNormal.normalized());
  hit.shapeUserData = rec.def.userData;
  hit.bodyUserData = w.bodies.at(rec.body).userData;
  return hit;
}

}  // namespace engine
