/*
 * Builds the playable physics test level and checks it as a whole: its pieces and tags, the
 * ragdoll hanging from a pin, the moving saw, the trigger volume and the finish surface. Each test
 * calls build(), which creates the scene and notes where every bone joint's anchor lies on both
 * sides, then advances frames. worstGap() later compares those two points, so one number tells
 * whether the ragdoll held together. The noted links point into the scene and are usable only
 * until it is cleared.
 */
#include <gtest/gtest.h>

#include "ComponentTestScene.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TestScene.h"

namespace engine::test {
namespace {

class TestSceneTest : public ComponentScene {
 protected:
  // One joint with its anchor noted in the space of both sides when the scene was built. While the
  // joint holds, both points map to the same place in the world. The pointers are not owned.
  struct Link {
    Joint* joint;
    Transform* own;
    Transform* connected;  // null: the world
    glm::vec3 inOwn;
    glm::vec3 inConnected;  // world point when `connected` is null
  };

  // Appends to `links` without emptying it, so a test that builds a second time must clear the
  // list first. The joints are read before any frame has run, while the bones still stand in their
  // starting pose.
  void build(const PhysicsTestSceneSettings& settings = {}) {
    scene = buildPhysicsTestScene(world, settings);
    for (GameObject* bone : scene.bones) {
      std::vector<Joint*> joints;
      bone->getComponents(joints);
      for (Joint* j : joints) {
        Transform& own = bone->transform();
        const glm::vec3 p = own.transformPoint(j->anchor);
        Rigidbody* other = j->connectedBody.get();
        links.push_back({j, &own, other ? &other->transform() : nullptr, j->anchor,
                         other ? other->transform().inverseTransformPoint(p) : p});
      }
    }
  }
  // Returns the largest distance between the two anchor points of any joint, in world units, or 0
  // when there are no active joints. `which`, if given, is written only when a gap above 0 is
  // found.
  float worstGap(std::string* which = nullptr) const {
    float worst = 0.0f;
    for (const Link& l : links) {
      // A joint switched off on purpose may drift apart freely. Without this skip, cutting the pin
      // loose would count as a broken ragdoll.
      if (!l.joint->isActiveAndEnabled()) continue;
      const glm::vec3 a = l.own->transformPoint(l.inOwn);
      const glm::vec3 b = l.connected ? l.connected->transformPoint(l.inConnected) : l.inConnected;
      // Has to come before `worst` is raised, since the comparison needs the old maximum.
      if (glm::length(a - b) > worst && which) *which = l.own->gameObject().name() + "-" + (l.connected ? l.connected->gameObject().name() : "world");
      worst = std::max(worst, glm::length(a - b));
    }
    return worst;
  }

  PhysicsTestScene scene;
  std::vector<Link> links;
};

TEST_F(TestSceneTest, HasTheLevelsPiecesTaggedForTheGame) {
  build();
  for (GameObject* bone : scene.bones) {
    EXPECT_TRUE(bone->compareTag("Player")) << bone->name();
    ASSERT_NE(bone->getComponent<Rigidbody>(), nullptr) << bone->name();
    EXPECT_NE(bone->getComponent<Collider>()->attachedRigidbody(), nullptr);
  }
  EXPECT_TRUE(scene.saw->compareTag("Trap"));
  EXPECT_TRUE(scene.pin->compareTag("Pin"));
  EXPECT_TRUE(scene.pin->getComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(scene.zone->getComponent<Collider>()->isTrigger);
  EXPECT_FALSE(scene.finish->getComponent<Collider>()->isTrigger);
  // build() visits only the joints found on bones, so the pin's joint is counted because it sits
  // on a bone, the spine, and not on the pin.
  EXPECT_EQ(links.size(), kHumanJointCount + 1) << "ten bone joints and the pin's";
  for (GameObject* bone : scene.bones) {
    std::vector<Joint*> joints;
    bone->getComponents(joints);
    for (Joint* j : joints) EXPECT_FALSE(j->joint().isNull()) << bone->name();
  }
}

TEST_F(TestSceneTest, TheRagdollHangsFromThePinWithItsBonesJoined) {
  build();
  frames(150);
  EXPECT_LT(worstGap(), 0.02f);
  const glm::vec3 pelvis = scene.bone(HumanBone::Pelvis).transform().position();
  EXPECT_NEAR(pelvis.x, 0.0f, 0.05f);
  EXPECT_LT(pelvis.y, 4.0f);
  EXPECT_GT(pelvis.y, 3.4f) << "held up by the pin";
  // The pin can be dragged: the ragdoll comes along.
  for (int i = 0; i < 50; ++i) {
    // Fifty moves of 0.02 drag the pin one unit sideways in a second. The pelvis hangs lower and
    // lags behind, so only 0.2 of that is required of it.
    scene.pin->transform().translate(glm::vec3(0.02f, 0.0f, 0.0f));
    frames(1);
  }
  EXPECT_GT(scene.bone(HumanBone::Pelvis).transform().position().x, 0.2f) << "it comes along";
  std::string which;
  EXPECT_LT(worstGap(&which), 0.03f) << which;
}

TEST_F(TestSceneTest, TheSawTravelsThroughTheVolumeAndTheFeetAreInIt) {
  build();
  auto& zoneLog = scene.zone->addComponent<Recorder>();
  frames(300);  // six seconds: the saw crosses the volume on its way out and back
  EXPECT_GE(zoneLog.count("tenter", "Saw"), 2);
  EXPECT_GE(zoneLog.count("texit", "Saw"), 2);
  // Exactly one entry per leg: the feet hang in the volume and must not flicker in and out while
  // the ragdoll sways.
  EXPECT_EQ(zoneLog.count("tenter", "LowerLeg.L"), 1);
  EXPECT_EQ(zoneLog.count("tenter", "LowerLeg.R"), 1);
  const float x = scene.saw->transform().position().x;
  EXPECT_NEAR(physics.physics().bodyPose(scene.saw->getComponent<Rigidbody>()->body()).position.x, x, 0.05f);
}

TEST_F(TestSceneTest, CuttingThePinLooseDropsTheRagdollOntoTheFinishSurface) {
  build();
  auto& finishLog = scene.finish->addComponent<Recorder>();
  frames(20);
  std::vector<CharacterJoint*> holds;
  scene.bone(HumanBone::Spine).getComponents(holds);
  ASSERT_EQ(holds.size(), 2u);
  // The index relies on the order in which getComponents returns the joints, hence the size check
  // above.
  holds[1]->setEnabled(false);  // the spine's second character joint holds it to the pin
  frames(150);
  int touching = 0;
  // Counts bones and not reports: a bone that bounces and enters several times still adds one.
  for (GameObject* bone : scene.bones) touching += finishLog.count("enter", bone->name()) > 0 ? 1 : 0;
  EXPECT_GE(touching, 3) << "several bones landed";
  EXPECT_LT(worstGap(), 0.15f);
  EXPECT_LT(scene.bone(HumanBone::Pelvis).transform().position().y, 2.0f);
}

TEST_F(TestSceneTest, TheTrapTestRayFindsTheSawBetweenPinAndSpine) {
  PhysicsTestSceneSettings settings;
  // Equal end points keep the saw in one place, so the ray test does not depend on when it runs.
  // The settings must be filled in before build() reads them.
  settings.sawFrom = settings.sawTo = glm::vec3(0.0f, 2.4f, 0.0f);  // parked 2 above the pin
  build(settings);
  frames(2);
  const glm::vec3 spine = scene.bone(HumanBone::Spine).transform().position();
  // From above the saw, aiming at the spine: the saw is the first thing in the way.
  const glm::vec3 from(0.0f, 8.0f, 0.0f);
  RaycastHit hit;
  // The ray ends one unit short of the spine, so a hit has to be something in between.
  ASSERT_TRUE(Physics::raycast(world, from, spine - from, glm::length(spine - from) - 1.0f, hit));
  EXPECT_TRUE(hit.collider->gameObject().compareTag("Trap"));
  // From the pin itself the spine is less than one unit away: the test never fires.
  const glm::vec3 pin = scene.pin->transform().position();
  // With the spine 0.6 away, for example, the length would be 0.6 - 1 = -0.4, and a negative
  // length must find nothing.
  EXPECT_FALSE(Physics::raycast(world, pin, spine - pin, glm::length(spine - pin) - 1.0f, hit));
}

TEST_F(TestSceneTest, ReloadingTheSceneWhileTheRagdollTouchesThings) {
  build();
  frames(30);
  world.clearScene();
  EXPECT_EQ(physics.physics().bodyCount(), 0u);
  EXPECT_EQ(physics.physics().jointCount(), 0u);
  frames(2);
  // The old links point at objects that clearScene() destroyed, and worstGap() would follow them.
  links.clear();
  build();
  frames(30);
  EXPECT_LT(worstGap(), 0.02f);
}

}  // namespace
}  // namespace engine::test
