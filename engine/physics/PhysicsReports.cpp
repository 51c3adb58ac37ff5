// PhysicsSystem: delivering the step's reports to behaviours.

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

GameObject* namedObject(Collider* c) {
  if (!c) return nullptr;
  Rigidbody* rb = c->attachedRigidbody();
  return rb ? &rb->gameObject() : &c->gameObject();
}

}  // namespace

void PhysicsSystem::deliverReports() {
  // The reports stay put until the next step, whatever the handlers do; every collider is looked
  // up again before each side, since a handler may have destroyed it.
  for (const ContactEvent& e : physics_.events()) {
    if (Collider* a = colliderOf(e.shapeUserDataA)) deliverTo(e, *a, colliderOf(e.shapeUserDataB), true);
    if (Collider* b = colliderOf(e.shapeUserDataB)) deliverTo(e, *b, colliderOf(e.shapeUserDataA), false);
  }
}

void PhysicsSystem::collectTargets(Collider& self) {
  targets_.clear();
  auto add = [&](GameObject& o) {
    for (const auto& comp : o.components()) {
      if (Behaviour* b = comp->asBehaviour()) targets_.push_back({b, b->handle()});
    }
  };
  add(self.gameObject());
  Rigidbody* rb = self.attachedRigidbody();
  if (rb && &rb->gameObject() != &self.gameObject()) add(rb->gameObject());
}

void PhysicsSystem::deliverTo(const ContactEvent& e, Collider& self, Collider* other, bool selfIsA) {
  const std::uint64_t selfData = selfIsA ? e.shapeUserDataA : e.shapeUserDataB;
  const std::uint64_t otherData = selfIsA ? e.shapeUserDataB : e.shapeUserDataA;
  const bool exit = isExit(e.type);
  // Only a contact exit goes out when the other collider is gone, naming nobody.
  if (!other && (isTrigger(e.type) || !exit)) return;
  collectTargets(self);

  ContactPoint point{e.point, selfIsA ? -e.normal : e.normal, e.separation};
  // The event's velocity is B's relative to A's; this side wants the other's relative to its own.
  const glm::vec3 relative = selfIsA ? e.relativeVelocity : -e.relativeVelocity;

  bool first = true;  // nothing has run since the caller looked both colliders up
  for (const Target& t : targets_) {
    // Earlier handlers may have destroyed either collider, or this behaviour, or disabled it.
    if (!Object::isAlive(t.handle) || !t.behaviour->isActiveAndEnabled()) continue;
    Collider* o = other;
    if (!first) {
      if (!colliderOf(selfData)) return;
      o = colliderOf(otherData);
      if (!o && (isTrigger(e.type) || !exit)) return;
    }
    first = false;
    if (isTrigger(e.type)) {
      if (e.type == ContactEventType::TriggerEnter) {
        PhysicsReportDispatch::triggerEnter(*t.behaviour, *o);
      } else {
        PhysicsReportDispatch::triggerExit(*t.behaviour, *o);
      }
      continue;
    }
    const Collision collision(namedObject(o), o, o ? o->attachedRigidbody() : nullptr,
                              exit ? std::span<const ContactPoint>() : std::span<const ContactPoint>(&point, 1),
                              relative);
    switch (e.type) {
      case ContactEventType::ContactEnter: PhysicsReportDispatch::collisionEnter(*t.behaviour, collision); break;
      case ContactEventType::ContactStay: PhysicsReportDispatch::collisionStay(*t.behaviour, collision); break;
      default: PhysicsReportDispatch::collisionExit(*t.behaviour, collision); break;
    }
  }
}

}  // namespace engine
