// Joint components kept in step with the bodies they join while the scene changes around them.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentTestScene.h"
#include "engine/physics/HingeJoint.h"

namespace engine::test {
namespace {

class JointComponentTest : public ComponentScene {};

// One hinge on A, changed step by step; after each change (and a frame) the physics world holds
// the joints it should, and the hinge joins A to the body it names now.
TEST_F(JointComponentTest, FollowsItsBodiesThroughChanges) {
  GameObject& a = crate("A", {0.0f, 5.0f, 0.0f});
  GameObject& b = crate("B", {1.5f, 5.0f, 0.0f});
  GameObject& c = crate("C", {-1.5f, 5.0f, 0.0f});
  for (GameObject* o : {&a, &b, &c}) o->getComponent<Rigidbody>()->useGravity = false;
  HingeJoint& hinge = a.addComponent<HingeJoint>();
  hinge.axis = {0.0f, 0.0f, 1.0f};
  hinge.connectedBody = b.getComponent<Rigidbody>();

  struct Step {
    const char* what;
    std::function<void()> change;
    size_t joints;
    std::vector<std::string> joinedToA;  ///< A first, then what the hinge reaches
  };
  const std::vector<Step> steps = {
      {"made between A and B", [] {}, 1, {"A", "B"}},
      {"connected to C instead", [&] { hinge.connectedBody = c.getComponent<Rigidbody>(); }, 1, {"A", "C"}},
      {"C's body destroyed: the hinge waits", [&] { world.destroy(*c.getComponent<Rigidbody>()); }, 0, {"A"}},
      {"C given a new body",
       [&] {
         Rigidbody& rb = c.addComponent<Rigidbody>();
         rb.useGravity = false;
         hinge.connectedBody = &rb;
       },
       1, {"A", "C"}},
      {"the hinge disabled", [&] { hinge.setEnabled(false); }, 0, {"A"}},
      {"and enabled again", [&] { hinge.setEnabled(true); }, 1, {"A", "C"}},
      {"connected to the world", [&] { hinge.connectedBody = nullptr; }, 1, {"A"}},
      {"A's body destroyed", [&] { world.destroy(*a.getComponent<Rigidbody>()); }, 0, {}},
  };
  for (const Step& step : steps) {
    step.change();
    frames(1);
    EXPECT_EQ(physics.physics().jointCount(), step.joints) << step.what;
    std::vector<std::string> joined;
    if (Rigidbody* own = a.getComponent<Rigidbody>()) {
      std::vector<Rigidbody*> bodies;
      physics.jointedBodies(*own, bodies);
      for (Rigidbody* rb : bodies) joined.push_back(rb->gameObject().name());
    }
    EXPECT_EQ(joined, step.joinedToA) << step.what;
  }
}

}  // namespace
}  // namespace engine::test
