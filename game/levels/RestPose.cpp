#include "game/levels/RestPose.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"

namespace {

// Beyond these nothing in a level is sane: a body this far out or this fast is a solver that has
// begun to blow up, and overflows to infinity within a few steps.
constexpr float kMaxCoordinate = 1e5f;
constexpr float kMaxSpeed = 1e4f;

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool within(const glm::vec3& v, float limit) {
  return finite(v) && std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}
bool finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool finiteTransform(const engine::Transform& t) {
  return within(t.localPosition(), kMaxCoordinate) && finite(t.localRotation()) && finite(t.localScale()) &&
         within(t.position(), kMaxCoordinate);
}

bool finiteBody(const engine::Rigidbody& b) {
  return within(b.velocity(), kMaxSpeed) && within(b.angularVelocity(), kMaxSpeed) &&
         within(b.position(), kMaxCoordinate) && finite(b.rotation());
}

std::vector<engine::Rigidbody*> bodiesOf(const engine::GameObject& o) {
  std::vector<engine::Rigidbody*> out;
  o.getComponents(out);
  return out;
}

bool finiteRope(const engine::Rope& rope) {
  for (size_t i = 0; i < rope.particleCount(); ++i) {
    if (!within(rope.particlePosition(i), kMaxCoordinate)) return false;
  }
  return true;
}

void collect(engine::GameObject& o, std::vector<engine::GameObject*>& out) {
  out.push_back(&o);
  for (engine::GameObject* c : o.children()) collect(*c, out);
}

/// The first object at or below `o` (depth first, parents before children) whose transform, or
/// one of whose bodies, is not finite; `body` names the body when it is one. Walks in place: a
/// reset runs this on every attempt and must not allocate.
/// `bodies` is scratch, kept by the caller.
const engine::GameObject* firstBroken(const engine::GameObject& o, const engine::Rigidbody*& body,
                                      std::vector<engine::Rigidbody*>& bodies) {
  body = nullptr;
  if (!finiteTransform(o.transform())) return &o;
  bodies.clear();
  o.getComponents(bodies);
  for (const engine::Rigidbody* b : bodies) {
    if (!finiteBody(*b)) {
      body = b;
      return &o;
    }
  }
  for (const engine::GameObject* child : o.children()) {
    if (const engine::GameObject* broken = firstBroken(*child, body, bodies)) return broken;
  }
  return nullptr;
}

/// The first rope of `ropes` with a particle out of bounds, and that particle.
const engine::Rope* firstBrokenRope(const std::vector<engine::Rope*>& ropes, size_t& particle) {
  for (const engine::Rope* rope : ropes) {
    if (!rope) continue;
    for (size_t i = 0; i < rope->particleCount(); ++i) {
      if (!within(rope->particlePosition(i), kMaxCoordinate)) {
        particle = i;
        return rope;
      }
    }
  }
  return nullptr;
}

}  // namespace

RestPose RestPose::Capture(engine::GameObject& root) {
  RestPose pose;
  pose._root = engine::Ref<engine::GameObject>(&root);
  pose._bodies.reserve(4);
  std::vector<engine::GameObject*> objects;
  collect(root, objects);
  for (engine::GameObject* o : objects) {
    const engine::Transform& t = o->transform();
    pose._placements.push_back({engine::Ref<engine::GameObject>(o), t.localPosition(), t.localRotation(), t.localScale()});
  }
  return pose;
}

bool RestPose::Finite(const std::vector<engine::Rope*>& ropes) const {
  const engine::Rigidbody* body = nullptr;
  size_t particle = 0;
  return !(_root && firstBroken(*_root, body, _bodies)) && !firstBrokenRope(ropes, particle);
}

std::string RestPose::FirstBroken(const std::vector<engine::Rope*>& ropes) const {
  const auto text = [](const glm::vec3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return std::string(buffer);
  };
  const engine::Rigidbody* body = nullptr;
  if (const engine::GameObject* o = _root ? firstBroken(*_root, body, _bodies) : nullptr) {
    if (!body) return "'" + o->name() + "' at " + text(o->transform().position());
    return "the body of '" + o->name() + "' at " + text(body->position()) + " moving at " + text(body->velocity());
  }
  size_t i = 0;
  if (const engine::Rope* rope = firstBrokenRope(ropes, i)) {
    return "particle " + std::to_string(i) + " of the rope '" + rope->gameObject().name() + "' at " +
           text(rope->particlePosition(i));
  }
  return {};
}

PoseRepair RestPose::Repair(const std::string& what, const std::vector<engine::Rope*>& ropes) const {
  PoseRepair done;
  if (Finite(ropes)) return done;  // the common case, checked without building the message
  const std::string broken = FirstBroken(ropes);
  if (_root) {
    // A whole ragdoll goes back together: a part left where it was would tear at its joints.
    for (const Placement& p : _placements) {
      if (!p.object) continue;
      // The root stays where the reset put it, unless that is what broke.
      if (p.object.get() == _root.get() && finiteTransform(p.object->transform())) continue;
      p.object->transform().setLocalScale(p.scale);
      p.object->transform().setLocalPositionAndRotation(p.position, p.rotation);
      ++done.transforms;
    }
    std::vector<engine::GameObject*> objects;
    collect(*_root, objects);
    for (engine::GameObject* o : objects) {
      for (engine::Rigidbody* b : bodiesOf(*o)) {
        b->setVelocity(glm::vec3(0.0f));
        b->setAngularVelocity(glm::vec3(0.0f));
        ++done.bodies;
      }
    }
    // The bodies go where their objects now are, before anything steps them again.
    if (auto* physics = _root->world().system<engine::PhysicsSystem>()) physics->syncTransforms();
  }
  for (engine::Rope* rope : ropes) {
    if (!rope || finiteRope(*rope)) continue;
    rope->build();
    rope->rebuildConstraints();
    ++done.ropes;
  }
  engine::Log::error("[" + what + "] state that is not finite (or far out of bounds) after the reset: rebuilt " +
                     std::to_string(done.transforms) + " transforms, stopped " + std::to_string(done.bodies) +
                     " bodies and built " + std::to_string(done.ropes) + " ropes again from the template (first: " +
                     broken + ")");
  return done;
}
