#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine::test {
namespace {

class Thing : public Behaviour {};

TEST(RefTest, EmptyWhenNullOrDestroyedAndNeverRevivedBySlotReuse) {
  World world;
  Ref<GameObject> none;
  EXPECT_FALSE(none);
  GameObject& a = world.createObject("a");
  Thing& t = a.addComponent<Thing>();
  Ref<GameObject> ra(&a);
  Ref<Thing> rt(&t);
  Ref<Component> rc = rt;  // converts to a base
  EXPECT_TRUE(ra && rt && rc);
  world.destroy(a);
  EXPECT_TRUE(ra) << "destroy takes effect at the end of the frame";
  world.runFrame(0.016);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rt);
  EXPECT_FALSE(rc);
  // New objects reuse the slots with new generations: the old refs stay empty.
  for (int i = 0; i < 8; ++i) world.createObject("b").addComponent<Thing>();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rt);
  EXPECT_EQ(rt.get(), nullptr);
}

}  // namespace
}  // namespace engine::test
