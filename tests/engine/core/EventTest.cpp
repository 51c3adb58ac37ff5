/*
 * Pins down what an event does when its listeners change or raise it while it is being raised, and
 * when a listener's object is destroyed. Plain functions are removed by the id that addListener()
 * returned, member functions by object and method.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace engine::test {
namespace {

class Listener : public Behaviour {
 public:
  std::vector<int> seen;
  void onValue(int v) { seen.push_back(v); }
};

TEST(EventTest, ListenersRunInOrderAndChangesDuringARaiseHaveDefinedEffects) {
  Event<int> e;
  std::vector<std::string> calls;
  // Captured by reference, because the first listener needs the id before the second one exists;
  // it is filled in below, ahead of the first raise.
  ListenerId second = 0;
  e.addListener([&](int) {
    calls.push_back("first");
    e.addListener([&](int) { calls.push_back("added"); });  // waits for the next raise
    e.removeListener(second);                                // not called any more, not even now
  });
  second = e.addListener([&](int) { calls.push_back("second"); });
  e.addListener([&](int) { calls.push_back("third"); });
  e.invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  e.invoke(2);
  // This raise adds one more "added" listener, which waits in turn, so the word appears once.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "added"}));
}

TEST(EventTest, MemberListenersAreRemovedByObjectAndMethodAndDieWithTheirObject) {
  World world;
  Event<int> e;
  GameObject& o = world.createObject("o");
  Listener& l = o.addComponent<Listener>();
  e.addListener(&l, &Listener::onValue);
  e.invoke(1);
  e.removeListener(&l, &Listener::onValue);
  e.invoke(2);
  EXPECT_EQ(l.seen, std::vector<int>{1});
  e.addListener(&l, &Listener::onValue);
  world.destroyImmediate(o);
  e.invoke(3);  // must not touch the destroyed listener
  // The raise also drops the dead entry, although nobody called removeListener() for it.
  EXPECT_EQ(e.listenerCount(), 0u);
}

TEST(EventTest, NestedRaiseFromAListenerCompletesFirst) {
  Event<int> e;
  std::vector<int> seen;
  e.addListener([&](int v) {
    seen.push_back(v);
    // Trace: 1 is noted, the inner raise notes 2 and 20, and then the outer raise reaches the
    // second listener with 10. The condition ends the recursion.
    if (v == 1) e.invoke(2);
  });
  e.addListener([&](int v) { seen.push_back(v * 10); });
  e.invoke(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 20, 10}));
}

}  // namespace
}  // namespace engine::test
