/*
 * Checks the helpers that search, empty and filter parts of an object tree. The fixture builds one
 * tree with inactive branches and an object with two markers; tests search it, or add a separate
 * parent whose children they destroy. Destruction is queued and takes effect when the frame runs,
 * so those tests compare the state before and after runFrame. Captured log lines must stay empty
 * where they are checked.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "utils/ExtensionMethods.h"
#include "utils/PgArrayExtensions.h"
#include "utils/PgGameObjectExtensions.h"

namespace {

using X = ExtensionMethods;

class Marker : public engine::Behaviour {};
// Derived from Marker so that a search for the base type has to find this one too.
class SpecialMarker final : public Marker {};
class Other final : public engine::Component {};

/// Counts its object's destruction and, when armed, empties its parent from inside its update.
class Cleaner final : public engine::Behaviour {
 public:
  // Keeps a pointer to the caller's map, so the map must outlive the component, including the
  // world's teardown.
  Cleaner(std::map<std::string, int>& destroyed, bool destroySiblings)
      : destroyed_(&destroyed), destroySiblings_(destroySiblings) {}

 protected:
  void update() override {
    // An armed instance must sit on an object with a parent, since the parent is dereferenced
    // unchecked. The call also queues this very object while its update is still running.
    if (destroySiblings_) X::DestroyChildren(*gameObject().parent());
  }
  // Counting by name makes a second destruction of the same object show up as 2.
  void onDestroy() override { ++(*destroyed_)[gameObject().name()]; }

 private:
  std::map<std::string, int>* destroyed_;
  bool destroySiblings_;
};

// Keeps the order of the search; an object with two markers is named twice.
std::vector<std::string> ownerNames(const std::vector<Marker*>& found) {
  std::vector<std::string> names;
  for (const Marker* m : found) names.push_back(m->gameObject().name());
  return names;
}

/// Root          Marker
///   A           Marker, SpecialMarker, Other
///     A1        Marker
///   B (off)     Marker
///     B1        Marker
///   C
///     C1 (off)  Marker
///     C2        Marker
class SceneChildrenTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so each parent must be declared
  // before its children. C skips make() because it must carry no marker.
  SceneChildrenTest()
      : root(make("Root", nullptr)),
        a(make("A", &root)),
        a1(make("A1", &a)),
        b(make("B", &root)),
        b1(make("B1", &b)),
        c(world.createObject("C", &root)),
        c1(make("C1", &c)),
        c2(make("C2", &c)) {
    // Added after the plain marker from make(), so A lists Marker before SpecialMarker; a test
    // below relies on that order.
    a.addComponent<SpecialMarker>();
    a.addComponent<Other>();
    // B1 keeps its own active flag but counts as inactive through its parent, so the active-only
    // searches leave it out.
    b.setActive(false);
    c1.setActive(false);
  }

  engine::GameObject& make(const std::string& name, engine::GameObject* parent) {
    engine::GameObject& o = world.createObject(name, parent);
    o.addComponent<Marker>();
    return o;
  }

  std::map<std::string, int> destroyed;  ///< outlives the world, whose teardown still counts
  engine::World world;
  // Declared after the world, so it is destroyed first and the world's teardown falls outside the
  // capture.
  engine::LogCapture log;
  engine::GameObject& root;
  engine::GameObject& a;
  engine::GameObject& a1;
  engine::GameObject& b;
  engine::GameObject& b1;
  engine::GameObject& c;
  engine::GameObject& c1;
  engine::GameObject& c2;
};

TEST_F(SceneChildrenTest, ComponentsInChildrenLeaveOutTheObjectItself) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    engine::GameObject* start;
    bool includeInactive;
    Names expected;
  };
  // Results come parent first, then its subtree, in order of creation. A appears twice for its two
  // markers. C has none, but the search still passes through it to reach C2.
  const Case cases[] = {
      {"from the root, active only", &root, false, {"A", "A", "A1", "C2"}},
      {"from the root, inactive too", &root, true, {"A", "A", "A1", "B", "B1", "C1", "C2"}},
      {"from an object carrying two markers", &a, false, {"A1"}},
      {"from an inactive object", &b, false, {}},
      {"from an inactive object, inactive too", &b, true, {"B1"}},
      {"from an object without markers", &c, false, {"C2"}},
      {"from a leaf", &c2, true, {}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ownerNames(X::GetComponentsInChildrenOnly<Marker>(*k.start, k.includeInactive)), k.expected) << k.what;
  }
  // The subtree search finds the derived type, in component order on its object.
  const std::vector<Marker*> onA = X::GetComponentsInChildrenOnly<Marker>(root);
  ASSERT_EQ(onA.size(), 4u);
  // Asking for the base type returns the first match on A, the plain marker, which must also come
  // first in the result.
  EXPECT_EQ(onA[0], a.getComponent<Marker>());
  EXPECT_EQ(onA[1], a.getComponent<SpecialMarker>());
  EXPECT_EQ(X::GetComponentsInChildrenOnly<SpecialMarker>(root).size(), 1u);
  EXPECT_EQ(X::GetComponentsInChildrenOnly<Other>(a).size(), 0u) << "only A itself carries one";
  // Called with one of its own behaviours, it searches below that behaviour's object.
  EXPECT_EQ(ownerNames(X::GetComponentsInChildrenOnly<Marker>(*root.getComponent<Marker>())),
            (Names{"A", "A", "A1", "C2"}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneChildrenTest, DestroyChildrenTakesEveryDirectChildAtTheEndOfTheFrame) {
  struct Case {
    const char* what;
    void (*destroy)(engine::GameObject&);
  };
  const Case cases[] = {
      {"by object", [](engine::GameObject& o) { X::DestroyChildren(o); }},
      {"by transform", [](engine::GameObject& o) { X::DestroyChildren(o.transform()); }},
  };
  for (const Case& k : cases) {
    engine::GameObject& parent = make("Parent", nullptr);
    // Refs turn false once their object is destroyed, so they can still be tested after the frame,
    // when plain references would dangle.
    engine::Ref<engine::GameObject> first = &make("First", &parent);
    engine::Ref<engine::GameObject> grandchild = &make("Grandchild", first.get());
    engine::Ref<engine::GameObject> off = &make("Off", &parent);
    off->setActive(false);
    engine::Ref<Marker> own = parent.getComponent<Marker>();

    k.destroy(parent);
    EXPECT_EQ(parent.childCount(), 2u) << k.what << ": still there until the frame ends";
    // The whole subtree is queued, not just direct children, and an inactive child is no
    // exception.
    EXPECT_TRUE(first->destroyQueued() && grandchild->destroyQueued() && off->destroyQueued()) << k.what;
    // Children made after the call are not part of it.
    engine::Ref<engine::GameObject> later = &PgGameObjectExtensions::AddGameObject(parent, "Later");
    k.destroy(*first);  // a child emptied again while it is already going: nothing more happens
    world.runFrame(0.02);

    EXPECT_FALSE(first || grandchild || off) << k.what;
    // Must hold before child(0) is read in the next check.
    ASSERT_EQ(parent.childCount(), 1u) << k.what;
    EXPECT_EQ(parent.child(0), later.get()) << k.what;
    EXPECT_TRUE(own) << k.what << ": the object itself and its components stay";
    EXPECT_FALSE(parent.destroyQueued()) << k.what;

    k.destroy(*later);  // no children at all
    world.runFrame(0.02);
    EXPECT_TRUE(later) << k.what;
    // Removes this round's parent and its remaining child before the next round builds its own.
    world.destroy(parent);
    world.runFrame(0.02);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneChildrenTest, DestroyChildrenFromInsideAChildsUpdate) {
  // Every child empties their common parent during the world's update walk: each child goes
  // once, the walk finishes, and the parent stays.
  engine::GameObject& parent = world.createObject("Parent");
  // The unarmed counter on the parent would add a "Parent" entry to the map if the parent were
  // destroyed by mistake.
  parent.addComponent<Cleaner>(destroyed, false);
  engine::Ref<engine::GameObject> children[3];
  for (int i = 0; i < 3; ++i) {
    children[i] = &world.createObject("Child" + std::to_string(i), &parent);
    children[i]->addComponent<Cleaner>(destroyed, true);
    // An unarmed counter one level down shows that each child takes its own subtree along, also
    // exactly once.
    world.createObject("Below" + std::to_string(i), children[i].get()).addComponent<Cleaner>(destroyed, false);
  }
  world.runFrame(0.02);
  // A second frame would reveal a child that still updates or is destroyed again.
  world.runFrame(0.02);

  EXPECT_EQ(parent.childCount(), 0u);
  for (const auto& child : children) EXPECT_FALSE(child);
  // The whole map is compared, so a missing name, an extra one or a count of 2 fails. The
  // fixture's own objects carry no Cleaner and add nothing.
  const std::map<std::string, int> once{{"Below0", 1}, {"Below1", 1}, {"Below2", 1},
                                        {"Child0", 1}, {"Child1", 1}, {"Child2", 1}};
  EXPECT_EQ(destroyed, once);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneChildrenTest, RemoveDisableKeepsTheEnabledBehavioursInOrder) {
  Marker* onA = a.getComponent<Marker>();
  Marker* special = a.getComponent<SpecialMarker>();
  Marker* onA1 = a1.getComponent<Marker>();
  Marker* onB = b.getComponent<Marker>();  // enabled, on an inactive object
  Marker* onC2 = c2.getComponent<Marker>();
  special->setEnabled(false);
  onC2->setEnabled(false);

  // The order differs from the tree on purpose, so the result must follow the list. The null entry
  // and the two disabled markers drop out, leaving onA, onB and onA1.
  const std::vector<Marker*> all{onC2, onA, nullptr, special, onB, onA1};
  EXPECT_EQ(PgArrayExtensions::RemoveDisable(all), (std::vector<Marker*>{onA, onB, onA1}))
      << "the flag of the behaviour itself decides, not its object's activity";
  EXPECT_EQ(all.size(), 6u) << "the source is left as it was";
  EXPECT_TRUE(PgArrayExtensions::RemoveDisable(std::vector<Marker*>{}).empty());

  // References to destroyed behaviours drop out like disabled ones.
  std::vector<engine::Ref<Marker>> refs{onA, onA1, special, onB};
  // Once the frame has run, a1 and onA1 dangle and must not be used; the Ref in the list empties
  // itself instead. With special disabled as well, two of the four entries remain.
  world.destroy(a1);
  world.runFrame(0.02);
  const std::vector<engine::Ref<Marker>> kept = PgArrayExtensions::RemoveDisable(refs);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].get(), onA);
  EXPECT_EQ(kept[1].get(), onB);
}

}  // namespace
