/*
 * Binds the component names and field keys used in prefabs to the engine's C++ types and members.
 * An add call gives a name, a type and, where there is something to read, a function that hands
 * the reader one key and one member at a time. Keys shared by several colliders or joints go
 * through two templates, so they are spelled in one place. The strings are what the data depends
 * on: a member can be renamed freely, a key cannot.
 */
#include "app/EngineRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Animator.h"
#include "engine/graphics/DecalRenderer.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/SceneLighting.h"
#include "engine/input/FingerSelectable.h"
#include "engine/input/Path.h"
#include "engine/input/PathDrag.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeRegistration.h"
#include "engine/ui/UiRegistration.h"

namespace app {

using engine::FieldRange;
using engine::FieldReader;

namespace {

// Reads the keys that the box, sphere and capsule colliders have in common. Being a template, it
// needs no shared base class: a type without center or isTrigger fails to compile here. A key
// added here reaches all three.
template <class C>
void colliderFields(C& c, FieldReader& f) {
  f("center", c.center);
  f("isTrigger", c.isTrigger);
}

// Serves the hinge and character joints. Limits stay out because the two types hold them
// differently: a min/max pair in one, four separate members in the other.
template <class J>
void jointFields(J& j, FieldReader& f) {
  f("connectedBody", j.connectedBody);
  f("anchor", j.anchor);
  f("axis", j.axis);
  f("enableCollision", j.enableCollision);
}

}  // namespace

// The reader functions below capture nothing, so they hold no reference to this call and stay
// usable after it returns.
void registerEngineComponents(engine::ComponentRegistry& r) {
  using namespace engine;
  r.add<Animator>("Animator", [](Animator& c, FieldReader& f) { f("controller", c.controller); });

  r.add<Rigidbody>("Rigidbody", [](Rigidbody& c, FieldReader& f) {
    f("mass", c.mass);
    f("drag", c.drag);
    f("angularDrag", c.angularDrag);
    f("useGravity", c.useGravity);
    f("isKinematic", c.isKinematic);
    f("ropeLoadMass", c.ropeLoadMass);
    f("constraints", c.constraints);
  });
  r.add<BoxCollider>("BoxCollider", [](BoxCollider& c, FieldReader& f) {
    colliderFields(c, f);
    f("size", c.size);
  });
  r.add<SphereCollider>("SphereCollider", [](SphereCollider& c, FieldReader& f) {
    colliderFields(c, f);
    f("radius", c.radius);
  });
  r.add<CapsuleCollider>("CapsuleCollider", [](CapsuleCollider& c, FieldReader& f) {
    colliderFields(c, f);
    f("radius", c.radius);
    f("height", c.height);
    f("direction", c.direction);
  });
  r.add<HingeJoint>("HingeJoint", [](HingeJoint& c, FieldReader& f) {
    jointFields(c, f);
    f("useLimits", c.useLimits);
    // The nested pair is flattened into two keys: a prefab writes limitMin and limitMax beside the
    // other fields, not an object called limits.
    f("limitMin", c.limits.min);
    f("limitMax", c.limits.max);
  });
  r.add<CharacterJoint>("CharacterJoint", [](CharacterJoint& c, FieldReader& f) {
    jointFields(c, f);
    f("swingAxis", c.swingAxis);
    f("lowTwistLimit", c.lowTwistLimit);
    f("highTwistLimit", c.highTwistLimit);
    f("swing1Limit", c.swing1Limit);
    f("swing2Limit", c.swing2Limit);
  });

  r.add<SceneCamera>("SceneCamera", [](SceneCamera& c, FieldReader& f) {
    f("fieldOfView", c.fieldOfView);
    f("nearClip", c.nearClip);
    f("farClip", c.farClip);
    f("fitWidth", c.fitWidth);
    f("fitHeight", c.fitHeight);
    f("focusDistance", c.focusDistance);
    f("depth", c.depth);
  });
  r.add<MeshRenderer>("MeshRenderer", [](MeshRenderer& c, FieldReader& f) {
    // The shape is written as text and matched against this table. A new Primitive value can't be
    // named in a prefab until it has a row here.
    f("primitive", c.primitive,
      {{"Cube", Primitive::Cube}, {"Sphere", Primitive::Sphere}, {"Cylinder", Primitive::Cylinder},
       {"Quad", Primitive::Quad}, {"Capsule", Primitive::Capsule}, {"SawDisc", Primitive::SawDisc}});
    f("meshScale", c.meshScale);
    f("meshOffset", c.meshOffset);
    f("meshRotation", c.meshRotation);
    f("sawTeeth", c.sawTeeth);
    f("capsuleRadius", c.capsuleRadius);
    f("capsuleHeight", c.capsuleHeight);
    f("segments", c.segments);
    f("castsShadow", c.castsShadow);
    f("merge", c.merge);
    f("outline", c.outline);
    f("outlineColor", c.outlineColor);
    f("color", c.color);
    f("emissive", c.emissive);
    f("unlit", c.unlit);
    f("visibleWith", c.visibleWith);
  });
  // Registered by name alone: without a reader function it offers no fields to set.
  r.add<DecalRenderer>("DecalRenderer");
  r.add<SceneLighting>("SceneLighting", [](SceneLighting& c, FieldReader& f) {
    f("lightDirection", c.lightDirection);
    f("lightIntensity", c.lightIntensity);
    f("skyAmbient", c.skyAmbient);
    f("groundAmbient", c.groundAmbient);
    f("rimStrength", c.rimStrength);
    f("dropShadowOffset", c.dropShadowOffset);
    f("dropShadowStrength", c.dropShadowStrength);
    f("dropShadowColor", c.dropShadowColor);
    f("dropShadowSoftness", c.dropShadowSoftness);
  });
  r.add<LineRenderer>("LineRenderer", [](LineRenderer& c, FieldReader& f) {
    f("points", c.points);
    f("useWorldSpace", c.useWorldSpace);
    f("width", c.width);
    f("color", c.color);
    f("outlineWidth", c.outlineWidth);
    f("outlineColor", c.outlineColor);
    f("path", c.path);
    f("rope", c.rope);
  });
  r.add<ParticleSystem>("ParticleSystem", [](ParticleSystem& c, FieldReader& f) {
    // Zero is in range, which suits an emitter that lives on its rate alone. The upper end is the
    // class's own constant, so changing it there moves this range and that of maxParticles
    // together.
    f("burstCount", c.burstCount, FieldRange<int>{0, ParticleSystem::kMaxParticles});
    // The ceiling is high but finite: at 60 frames a second, 100000 per second is about 1667
    // particles a frame.
    f("rateOverTime", c.rateOverTime, FieldRange<float>{0.0f, 100000.0f});
    f("duration", c.duration);
    f("looping", c.looping);
    f("playOnAwake", c.playOnAwake);
    f("startLifetime", c.startLifetime);
    f("startSpeed", c.startSpeed);
    f("startSize", c.startSize);
    f("endSizeFactor", c.endSizeFactor);
    f("gravityModifier", c.gravityModifier);
    f("spread", c.spread);
    f("direction", c.direction);
    f("startColor", c.startColor);
    f("palette", c.palette);
    f("square", c.square);
    // Starts at 1, unlike burstCount, so the range leaves out a system with no room for a
    // particle.
    f("maxParticles", c.maxParticles, FieldRange<int>{1, ParticleSystem::kMaxParticles});
  });

  r.add<Path>("Path", [](Path& c, FieldReader& f) { f("points", c.points); });
  r.add<FingerSelectable>("FingerSelectable", [](FingerSelectable& c, FieldReader& f) {
    f("selectRadius", c.selectRadius);
  });
  r.add<PathDrag>("PathDrag", [](PathDrag& c, FieldReader& f) {
    f("path", c.path);
    f("selectable", c.selectable);
    f("maxSpeed", c.maxSpeed);
  });

  // Both add to the same registry, so a new rope or interface component belongs in its own
  // function, not in this list.
  registerRopeComponents(r);
  registerUiComponents(r);
}

}  // namespace app
