/*
 * Pins down the order in which a world calls its components: awake and enable, start, fixed,
 * update and late steps, disable, destroy and quit. Recorder components write each call as
 * "label.event" into a shared journal, and tests compare the whole journal or one kind of entry
 * picked out with only(). runFrame() drives everything, and its argument decides how many fixed
 * steps of 0.02 s a frame carries. Hooks such as onUpdate let a test create or destroy objects in
 * the middle of a frame, where the order matters most.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/World.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;
// Shorter than the 0.02 s fixed step, so some of these frames carry no fixed step at all.
constexpr double kFrame = 1.0 / 60.0;

struct LifecycleTest : ::testing::Test {
  Journal journal;  // outlives the world, whose teardown still writes to it
  World world;
  // On an active object in the world, awake and enable have already run when this returns, so the
  // journal may hold new entries.
  Recorder& add(GameObject& o, const std::string& label) { return o.addComponent<Recorder>(journal, label); }
};

TEST_F(LifecycleTest, CopyWakesInPreOrderWithComponentsInOrderAndStartsOnALaterFrame) {
  GameObject& root = world.createDetached("root");
  GameObject& a = world.createObject("a", &root);
  GameObject& a1 = world.createObject("a1", &a);
  GameObject& b = world.createObject("b", &root);
  // Added in an order unlike the tree's, so the expected wake order can come just from walking the
  // tree: parent before child, siblings and components in the order they were added.
  add(b, "b");
  add(a1, "a1");
  add(root, "root1");
  add(root, "root2");
  add(a, "a");
  EXPECT_TRUE(journal.empty()) << "nothing wakes before the copy is attached";
  world.attach(root, nullptr);
  EXPECT_EQ(only(journal, "awake"), (Journal{"root1.awake", "root2.awake", "a.awake", "a1.awake", "b.awake"}));
  journal.clear();
  world.runFrame(kFrame);
  EXPECT_EQ(only(journal, "start").size(), 5u);
  EXPECT_EQ(journal.front(), "root1.start") << "start before any update";
}

TEST_F(LifecycleTest, ObjectCreatedDuringAFrameStartsOnTheNextFrameNotInsideTheCall) {
  GameObject& spawner = world.createObject("spawner");
  Recorder& r = add(spawner, "spawner");
  world.runFrame(kFrame);  // spawner starts
  bool spawned = false;
  r.onUpdate = [&] {
    // The hook runs every frame; without this flag the second frame would spawn another object and
    // upset the counts.
    if (spawned) return;
    spawned = true;
    GameObject& child = world.createObject("late");
    add(child, "late");
    EXPECT_EQ(journal.back(), "late.enable");  // awake + enable happen inside addComponent
  };
  journal.clear();
  world.runFrame(kFrame);
  EXPECT_EQ(only(journal, "start"), Journal{}) << "no start in the creating frame";
  // An object made during the update pass gets no update in that pass either; both start and
  // update come a frame later.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "late.update"), 0);
  journal.clear();
  world.runFrame(kFrame);
  EXPECT_EQ(only(journal, "start"), Journal{"late.start"});
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "late.update"), 1);
}

TEST_F(LifecycleTest, InactiveObjectWakesAtFirstActivation) {
  GameObject& o = world.createObject("o");
  o.setActive(false);
  add(o, "o");
  EXPECT_TRUE(journal.empty());
  world.runFrame(kFrame);
  EXPECT_TRUE(journal.empty());
  o.setActive(true);
  EXPECT_EQ(journal, (Journal{"o.awake", "o.enable"}));
  // Switching off and on again repeats disable and enable, but awake stays at one call for the
  // component's life.
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(only(journal, "awake").size(), 1u);
  EXPECT_EQ(only(journal, "enable").size(), 2u);
  EXPECT_EQ(only(journal, "disable").size(), 1u);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
  GameObject& parent = world.createObject("parent");
  GameObject& child = world.createObject("child", &parent);
  Recorder& p = add(parent, "parent");
  add(child, "child");
  world.runFrame(kFrame);
  // A weak reference: it turns false once the child is destroyed, which lets the test tell queued
  // from gone.
  Ref<GameObject> childRef(&child);
  p.onUpdate = [&] {
    world.destroy(parent);
    EXPECT_TRUE(childRef) << "still there until the end of the frame";
  };
  journal.clear();
  world.runFrame(kFrame);
  EXPECT_FALSE(childRef);
  // Whether this frame has a fixed step depends on time left over from the one before, which is
  // not the point here.
  std::erase_if(journal, [](const std::string& e) { return e.ends_with(".fixed"); });
  // Late update still ran on both, then disable before destroy.
  EXPECT_EQ(journal, (Journal{"parent.update", "child.update", "parent.late", "child.late", "parent.disable",
                              "child.disable", "parent.destroy", "child.destroy"}));
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAnotherObjectFromItsOwnCallbackIsSafe) {
  GameObject& a = world.createObject("a");
  GameObject& b = world.createObject("b");
  Recorder& ra = add(a, "a");
  Recorder& rb = add(b, "b");
  world.runFrame(kFrame);
  // Each destroys the other and itself from update, and b's destroy hook destroys a third object.
  GameObject& c = world.createObject("c");
  add(c, "c");
  // Here a queues both objects during its own update, and b still gets its update afterwards.
  ra.onUpdate = [&] { world.destroy(b); world.destroy(a); };
  // Runs while the end-of-frame destruction is under way, so the queue grows as it is worked off;
  // c must still go in this same frame, and just once.
  rb.onDestroyed = [&] { world.destroy(c); };
  world.runFrame(kFrame);
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.destroy"), 1);
  // One update in the first frame and one in the frame that destroys it.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.update"), 2) << "a queued object still runs its frame";
}

TEST_F(LifecycleTest, DeactivationStopsRoutinesAndDisables) {
  GameObject& o = world.createObject("o");
  Recorder& r = add(o, "o");
  bool ran = false;
  r.invokeAfter(0.1f, [&] { ran = true; });
  o.setActive(false);
  // 20 frames are about 0.33 s, well past the 0.1 s delay. The same wait after reactivation shows
  // that the call was dropped, not merely held back.
  for (int i = 0; i < 20; ++i) world.runFrame(kFrame);
  o.setActive(true);
  for (int i = 0; i < 20; ++i) world.runFrame(kFrame);
  EXPECT_FALSE(ran);
  EXPECT_EQ(world.routines().activeCount(), 0u);
}

TEST_F(LifecycleTest, QuitReachesEveryLiveComponentBeforeAnyDestruction) {
  GameObject& a = world.createObject("a");
  GameObject& b = world.createObject("b", &a);
  // Must come before the component is added, since adding to an active object would wake it at
  // once.
  b.setActive(false);
  add(a, "a");
  add(b, "b");  // inactive: never woke, still told about the quit
  world.runFrame(kFrame);
  journal.clear();
  world.shutdown();
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal[0], "a.quit");
  EXPECT_EQ(journal[1], "b.quit");
  // Destroy pairs with awake: a component that never woke has nothing to undo.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "b.destroy"), 0) << "never woke, so no destroy hook";
  EXPECT_TRUE(world.isQuitting());
}

TEST_F(LifecycleTest, PauseReachesActiveComponents) {
  GameObject& o = world.createObject("o");
  add(o, "o");
  world.setApplicationPaused(true);
  world.setApplicationPaused(false);
  EXPECT_EQ(only(journal, "pause").size(), 1u);
  EXPECT_EQ(only(journal, "resume").size(), 1u);
}

// Behaviours that override one step each: the steps left as they are go uncalled, the others
// come every frame (every fixed step), also after the behaviour was switched off and on.
class OnlyUpdate : public Behaviour {
 public:
  int calls = 0;
 protected:
  void update() override { ++calls; }
};
class OnlyFixed : public Behaviour {
 public:
  int calls = 0;
 protected:
  void fixedUpdate() override { ++calls; }
};
class OnlyLate : public Behaviour {
 public:
  int calls = 0;
 protected:
  void lateUpdate() override { ++calls; }
};

TEST_F(LifecycleTest, EachStepReachesTheBehavioursThatHaveIt) {
  GameObject& o = world.createObject("o");
  auto& u = o.addComponent<OnlyUpdate>();
  auto& f = o.addComponent<OnlyFixed>();
  auto& l = o.addComponent<OnlyLate>();
  // A frame of 0.02 s is exactly one fixed step, so all three counters advance by one per frame.
  world.runFrame(0.02);  // starts them
  // Later counts are taken relative to these, so the starting frame itself does not matter.
  const int u0 = u.calls, f0 = f.calls, l0 = l.calls;
  for (int i = 0; i < 5; ++i) world.runFrame(0.02);
  EXPECT_EQ(u.calls - u0, 5);
  EXPECT_EQ(f.calls - f0, 5);
  EXPECT_EQ(l.calls - l0, 5);
  for (Behaviour* b : std::initializer_list<Behaviour*>{&u, &f, &l}) b->setEnabled(false);
  world.runFrame(0.02);
  for (Behaviour* b : std::initializer_list<Behaviour*>{&u, &f, &l}) b->setEnabled(true);
  for (int i = 0; i < 3; ++i) world.runFrame(0.02);
  // 5 + 3 = 8: the frame spent disabled adds nothing, and its fixed step is not made up for later.
  EXPECT_EQ(u.calls - u0, 8);
  EXPECT_EQ(f.calls - f0, 8);
  EXPECT_EQ(l.calls - l0, 8);
}

TEST_F(LifecycleTest, BehaviourDestroyedAtOnceByAnEarlierOneIsNotCalledAgain) {
  GameObject& a = world.createObject("a");
  GameObject& b = world.createObject("b");
  Recorder& first = add(a, "a");
  add(b, "b");
  world.runFrame(0.02);
  journal.clear();
  // Removes b while the fixed pass is still going through the behaviours, with b next in line; the
  // pass must cope with an entry vanishing ahead of it.
  first.onFixed = [&] { world.destroyImmediate(b); };
  world.runFrame(0.02);
  // The hook refers to b, which no longer exists, so it must not run again.
  first.onFixed = nullptr;
  EXPECT_EQ(only(journal, "fixed"), Journal{"a.fixed"});
  EXPECT_EQ(only(journal, "update"), Journal{"a.update"});
  EXPECT_EQ(only(journal, "late"), Journal{"a.late"});
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeWithCatchUpCapped) {
  GameObject& o = world.createObject("o");
  add(o, "o");
  world.runFrame(kFrame);
  journal.clear();
  // The first frame left 1/60 s, below one step. Adding 0.1 s gives 0.1167 s: five steps, with
  // 1/60 s left again.
  world.runFrame(0.1);  // five steps
  EXPECT_EQ(only(journal, "fixed").size(), 5u);
  journal.clear();
  // 0.0167 + 0.3333 = 0.35 s, which holds 17 steps of 0.02 s and leaves 0.01 s.
  world.runFrame(5.0);  // capped at 0.3333 s, plus 1/60 + 0.1 - 5 * 0.02 left over: 17 steps
  EXPECT_EQ(only(journal, "fixed").size(), 17u);
  journal.clear();
  world.time().timeScale = 0.0f;
  world.runFrame(0.1);
  EXPECT_EQ(only(journal, "fixed").size(), 0u);
  EXPECT_EQ(only(journal, "update").size(), 1u) << "frames go on at time scale 0";
}

TEST_F(LifecycleTest, RestartedFixedStepsKeepTheSameRhythmAgainstFramesWhateverCameBefore) {
  // At 60 frames and 50 steps a second, which frames carry a step depends on the time left over
  // from earlier frames; after a restart it is the same pattern every time.
  GameObject& o = world.createObject("o");
  add(o, "o");
  auto pattern = [&](int framesBefore) {
    for (int i = 0; i < framesBefore; ++i) world.runFrame(1.0 / 60.0);
    // Drops the time left over, so the frames that follow count from zero.
    world.restartFixedSteps();
    std::vector<std::size_t> steps;
    for (int i = 0; i < 12; ++i) {
      journal.clear();
      world.runFrame(1.0 / 60.0);
      steps.push_back(only(journal, "fixed").size());
    }
    return steps;
  };
  const std::vector<std::size_t> first = pattern(0);
  // After n frames n/60 s have passed: 0.0167 s holds no step, 0.0333 s one, 0.05 s two, up to
  // five at 0.1 s. The seventh frame reaches 0.1167 s, still five, so it carries none and the
  // cycle of six begins again.
  EXPECT_EQ(first, (std::vector<std::size_t>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
  // Six frames equal five steps, so one to five frames beforehand leave a different remainder each
  // time.
  for (int before : {1, 2, 3, 4, 5}) EXPECT_EQ(pattern(before), first) << before << " frames before";
}

TEST_F(LifecycleTest, ComponentDestroyKeepsObject) {
  GameObject& o = world.createObject("o");
  Recorder& r = add(o, "r");
  world.runFrame(kFrame);
  world.destroy(r);
  EXPECT_EQ(o.getComponent<Recorder>(), nullptr) << "a queued component is no longer found";
  world.runFrame(kFrame);
  // The component itself is removed at the end of the frame, while its object lives on.
  EXPECT_EQ(o.components().size(), 0u);
  EXPECT_EQ(only(journal, "destroy").size(), 1u);
}

TEST_F(LifecycleTest, ReparentingKeepsOrResetsWorldPlacementAndLookupsFollow) {
  GameObject& a = world.createObject("a");
  a.transform().setLocalPosition({10, 0, 0});
  a.transform().setLocalScale({2, 2, 2});
  GameObject& b = world.createObject("b");
  b.transform().setLocalPosition({1, 2, 3});
  // With true the world placement is kept: local x becomes (1 - 10) / 2 = -4.5, and the local
  // scale halves to offset the parent's 2.
  b.setParent(&a, true);
  EXPECT_NEAR(b.transform().position().x, 1.0f, 1e-5);
  EXPECT_NEAR(b.transform().localPosition().x, -4.5f, 1e-5);
  EXPECT_NEAR(b.transform().lossyScale().x, 1.0f, 1e-5);
  // With false the local values are kept, so the local -4.5 is now the world position.
  b.setParent(nullptr, false);
  EXPECT_NEAR(b.transform().position().x, -4.5f, 1e-5);
  b.setParent(&a, false);
  add(b, "b");
  EXPECT_NE(a.getComponentInChildren<Recorder>(), nullptr);
  b.setActive(false);
  // The search skips inactive objects unless told otherwise with true.
  EXPECT_EQ(a.getComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(a.getComponentInChildren<Recorder>(true), nullptr);
  // The upward search starts at the object itself, so b finds its own component first.
  EXPECT_EQ(b.getComponentInParent<Recorder>(true), b.getComponent<Recorder>());
  EXPECT_EQ(world.rootObjects().size(), 1u);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveClearScene) {
  GameObject& keep = world.createObject("keep");
  world.createObject("drop");
  world.dontDestroyOnLoad(keep);
  // Takes effect at once, with no frame run in between.
  world.clearScene();
  ASSERT_EQ(world.allRoots().size(), 1u);
  EXPECT_EQ(world.allRoots()[0]->name(), "keep");
  // Persistent objects are listed by allRoots() but left out of rootObjects().
  EXPECT_TRUE(world.rootObjects().empty());
}

}  // namespace
}  // namespace engine::test
