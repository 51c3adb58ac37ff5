#include "GameFixture.h"

#include <glm/geometric.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"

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

TEST_F(GameFixture, DebugRope) {
  start();
  auto* rope = player()->currentRope.get();
  for (int i = 0; i < 12; ++i) {
    engine::Rigidbody* s = spine(*player());
    const glm::vec3 sp = s->transform().position();
    const glm::vec3 end = rope->particlePosition(rope->particleCount() - 1);
    const glm::vec3 first = rope->particlePosition(0);
    printf("t=%.2f spine %.2f,%.2f end %.2f,%.2f first %.2f,%.2f kin=%d root %.2f,%.2f\n", i * 0.1, sp.x, sp.y, end.x, end.y,
           first.x, first.y, (int)s->isKinematic, player()->transform().position().x, player()->transform().position().y);
    frames(6);
  }
}
}  // namespace
}  // namespace snipdrop::test
