/*
 * Builds a small physics scene in code: a ragdoll of jointed capsules that can hang from a
 * kinematic pin, a trigger zone and a solid finish slab below it, and a kinematic saw that moves
 * back and forth. The bones come from humanBoneTable(), each a child object of its parent bone and
 * jointed to it as its row says. All but the pin is placed relative to the pelvis, so ragdollDrop
 * shifts the rest together. TestSawMotion then drives the saw's transform on each update.
 */
#include "engine/physics/TestScene.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

// The pose is worked out from the world's total time and not added up per frame, so it does not
// drift and does not depend on the frame rate.
void TestSawMotion::update() {
  const float t = static_cast<float>(world().time().time);
  const float length = glm::length(to - from);
  float along = 0.0f;
  // Without a length the fmod below would divide by zero and give NaN; such a saw, or one with no
  // speed, spins in place at from.
  if (length > 0.0f && speed > 0.0f) {
    // A triangle wave: out and back over twice the length.
    const float travelled = std::fmod(speed * t, 2.0f * length);
    // With length 2 and speed 1, t = 3 gives travelled = 3, so along = (4 - 3) / 2 = 0.5: halfway,
    // on the way back.
    along = (travelled < length ? travelled : 2.0f * length - travelled) / length;
  }
  const float angle = glm::two_pi<float>() * turnsPerSecond * t;
  transform().setPositionAndRotation(from + (to - from) * along,
                                     glm::angleAxis(std::fmod(angle, glm::two_pi<float>()), glm::vec3(0.0f, 0.0f, 1.0f)));
}

namespace {

GameObject& child(World& world, const char* name, GameObject& parent, glm::vec3 localPosition, const char* tag) {
  GameObject& o = world.createObject(name, &parent);
  o.transform().setLocalPosition(localPosition);
  o.setTag(tag);
  return o;
}

// Indexed like the rows of humanBoneTable(), so the order here must follow the table's.
constexpr const char* kBoneNames[kHumanBoneCount] = {"Pelvis",      "Spine",         "Head",         "UpperArm.L",
                                                     "LowerArm.L",  "UpperArm.R",    "LowerArm.R",   "UpperLeg.L",
                                                     "LowerLeg.L",  "UpperLeg.R",    "LowerLeg.R"};

// Drag that gives the ragdoll's angular damping of 0.85 per second (see HumanRagdollSettings).
constexpr float kBoneAngularDrag = 1.93f;
constexpr float kBoneDrag = 0.05f;

}  // namespace

PhysicsTestScene buildPhysicsTestScene(World& world, const PhysicsTestSceneSettings& settings) {
  PhysicsTestScene s;
  // Built detached and attached at the end, like a template copy: every field is set before the
  // first awake.
  GameObject& root = world.createDetached("PhysicsTestScene");
  s.root = &root;

  s.pin = &child(world, "Pin", root, settings.pinAt, "Pin");
  auto& pinBody = s.pin->addComponent<Rigidbody>();
  pinBody.isKinematic = true;
  auto& pinShape = s.pin->addComponent<SphereCollider>();
  pinShape.radius = 0.15f;
  // A trigger, so the pin does not push the bones hanging near it.
  pinShape.isTrigger = true;

  const glm::vec3 pelvisAt = settings.pinAt - glm::vec3(0.0f, settings.ragdollDrop, 0.0f);
  const auto table = humanBoneTable();
  for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
    const HumanBoneDef& row = table[i];
    // A parent's row must come before its children's: s.bones[parent] is filled only once that row
    // has been built.
    GameObject* parent = i == 0 ? &root : s.bones[static_cast<std::size_t>(row.parent)];
    // Table centres share one frame, so the difference of two is the child's offset in its
    // unrotated parent. The pelvis sits at pelvisAt itself, whatever its row's centre; the hold on
    // the pin further down counts on that centre being zero.
    const glm::vec3 local = i == 0 ? pelvisAt : row.center - table[static_cast<std::size_t>(row.parent)].center;
    GameObject& bone = child(world, kBoneNames[i], *parent, local, "Player");
    s.bones[i] = &bone;
    auto& rb = bone.addComponent<Rigidbody>();
    rb.mass = settings.ragdollMass * row.massFraction;
    rb.drag = kBoneDrag;
    rb.angularDrag = kBoneAngularDrag;
    auto& capsule = bone.addComponent<CapsuleCollider>();
    capsule.radius = row.radius;
    capsule.height = row.height;
    capsule.direction = row.axis == Axis::X ? 0 : row.axis == Axis::Y ? 1 : 2;
    // A row with neither joint type gets no joint. Anchors share the frame of the centres, so
    // subtracting the bone's centre puts them in its own frame. The table's limits are in radians,
    // the components' in degrees.
    if (row.joint == HumanJointType::Hinge) {
      auto& hinge = bone.addComponent<HingeJoint>();
      hinge.connectedBody = s.bones[static_cast<std::size_t>(row.parent)]->getComponent<Rigidbody>();
      hinge.anchor = row.anchor - row.center;
      hinge.axis = glm::vec3(0.0f, 0.0f, 1.0f);
      hinge.useLimits = true;
      hinge.limits = JointLimits{glm::degrees(row.limit0), glm::degrees(row.limit1)};
    } else if (row.joint == HumanJointType::ConeTwist) {
      auto& joint = bone.addComponent<CharacterJoint>();
      joint.connectedBody = s.bones[static_cast<std::size_t>(row.parent)]->getComponent<Rigidbody>();
      joint.anchor = row.anchor - row.center;
      joint.axis = glm::vec3(0.0f, 1.0f, 0.0f);
      joint.swingAxis = glm::vec3(0.0f, 0.0f, 1.0f);
      joint.swing1Limit = glm::degrees(row.limit0);
      joint.swing2Limit = glm::degrees(row.limit1);
      // One table value gives a symmetric twist range: 0.5 rad becomes about -28.6 to 28.6
      // degrees.
      joint.lowTwistLimit = -glm::degrees(row.limit2);
      joint.highTwistLimit = glm::degrees(row.limit2);
    }
  }
  if (settings.hangFromPin) {
    GameObject& spine = s.bone(HumanBone::Spine);
    auto& hold = spine.addComponent<CharacterJoint>();
    hold.connectedBody = &pinBody;
    // The pin's position seen from the unrotated spine. With a drop of 1 and a spine centre 0.3
    // above the pelvis, the anchor is 0.7 above the spine's centre.
    hold.anchor = settings.pinAt - (pelvisAt + table[static_cast<std::size_t>(HumanBone::Spine)].center);
    hold.axis = glm::vec3(0.0f, 1.0f, 0.0f);
    hold.swingAxis = glm::vec3(0.0f, 0.0f, 1.0f);
    hold.swing1Limit = hold.swing2Limit = 150.0f;
    hold.lowTwistLimit = -60.0f;
    hold.highTwistLimit = 60.0f;
  }

  s.finish = &child(world, "Finish", root, pelvisAt - glm::vec3(0.0f, 1.95f, 0.0f), "Untagged");
  // The slab's top is 1.7 below the pelvis (1.95 less half of 0.5), which leaves 0.4 free under
  // the zone, whose box spans 0.5 to 1.3 below it.
  s.finish->addComponent<BoxCollider>().size = glm::vec3(8.0f, 0.5f, 2.0f);

  // From between the saw and the finish up to the knees.
  s.zone = &child(world, "Zone", root, pelvisAt - glm::vec3(0.0f, 0.9f, 0.0f), "Untagged");
  auto& zone = s.zone->addComponent<BoxCollider>();
  zone.size = glm::vec3(2.0f, 0.8f, 2.0f);
  zone.isTrigger = true;

  s.saw = &child(world, "Saw", root, pelvisAt + settings.sawFrom, "Trap");
  s.saw->addComponent<Rigidbody>().isKinematic = true;
  s.saw->addComponent<BoxCollider>().size = glm::vec3(0.5f, 0.5f, 0.1f);
  auto& motion = s.saw->addComponent<TestSawMotion>();
  // Same point as the object's starting position, so the saw does not jump when its first update
  // runs at time 0.
  motion.from = pelvisAt + settings.sawFrom;
  motion.to = pelvisAt + settings.sawTo;
  motion.speed = settings.sawSpeed;

  world.attach(root, nullptr);
  return s;
}

}  // namespace engine
