#include "GameFixture.h"

#include <glm/geometric.hpp>

#include "engine/physics/Rigidbody.h"
#include "app/Autoplay.h"
#include "engine/rope/Rope.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeSolver.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"

namespace snipdrop::test {
namespace {

engine::Rigidbody* spine(Player& p) {
  auto* ragdoll = p.gameObject().getComponent<EntityRagdoll>();
  return ragdoll ? ragdoll->spineRigidbody.get() : nullptr;
}

TEST_F(GameFixture, TheCharacterHangsUnderThePinOnTheHomeScreen) {
  start();
  ASSERT_NE(game(), nullptr);
  EXPECT_EQ(game()->state(), Game::States::Home);
  ASSERT_NE(game()->map(), nullptr);
  ASSERT_NE(player(), nullptr);
  ASSERT_TRUE(player()->currentRope);
  seconds(3.0);
  const glm::vec3 pin = game()->map()->pin->transform().position();
  engine::Rigidbody* s = spine(*player());
  ASSERT_NE(s, nullptr);
  const glm::vec3 sp = s->transform().position();
  EXPECT_NEAR(sp.x, pin.x, 0.6) << "spine at " << sp.x << "," << sp.y;
  EXPECT_NEAR(sp.y, pin.y - 3.0f, 0.6) << "spine at " << sp.x << "," << sp.y;
}

}  // namespace
}  // namespace snipdrop::test
