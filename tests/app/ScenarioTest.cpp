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
namespace snipdrop::test {
TEST_F(GameFixture, DebugCut) {
  start();
  app::PlanRunner runner(*runtime, {0.9f, 0.5f});
  for (int i = 0; i < 600 && runner.tick() == app::Outcome::Running; ++i) {
    runtime->frame(1.0 / 60);
    if (i % 20 == 0) {
      auto* pin = game()->map()->pin.get();
      auto* holder = game()->menuGame->cutButton->gameObject().parent();
      auto sp = player()->gameObject().getComponent<EntityRagdoll>()->spineRigidbody->transform().position();
      printf("i=%d state=%d pin %.2f,%.2f holder=%d rope=%d spine %.2f,%.2f dead=%d\n", i, (int)game()->state(), pin->transform().position().x,
             pin->transform().position().y, holder->activeInHierarchy(), (bool)player()->currentRope, sp.x, sp.y, player()->isDead);
    }
  }
  printf("outcome %s\n", app::outcomeName(runner.outcome()));
}
}
