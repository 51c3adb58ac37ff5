/*
 * Covers two kinds of saved work in the interface: the walker's list of canvases and the event
 * system's cast under a resting pointer. Both tests read a counter, searches() or raycasts(), to
 * tell reuse from repetition, and compare the visited names or the event journal to show that a
 * real change is still noticed.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/UiWalk.h"

namespace engine::test {
namespace {

class Counter final : public UiVisitor {
 public:
  void visit(GameObject& object, const RectLayout&) override { names += (names.empty() ? "" : " ") + object.name(); }
  std::string names;
};

// The visitor is new for each call, while the walker and its cached list live on in the caller.
std::string walk(UiWalker& walker, const World& world) {
  Counter c;
  walker.walk(world, c);
  return c.names;
}

class HoverRecorder final : public Component, public IPointerEnterHandler, public IPointerExitHandler {
 public:
  explicit HoverRecorder(std::vector<std::string>& journal) : journal_(&journal) {}
  void OnPointerEnter(const PointerEventData&) override { journal_->push_back("enter " + gameObject().name()); }
  void OnPointerExit(const PointerEventData&) override { journal_->push_back("exit " + gameObject().name()); }

 private:
  std::vector<std::string>* journal_;
};

using UiWalkCacheTest = UiFixture;

TEST_F(UiWalkCacheTest, TheCanvasListFollowsEveryChangeOfTheTreeButIsNotSearchedOtherwise) {
  UiWalker walker;
  GameObject& a = canvas("A", 0);
  GameObject& b = canvas("B", 0);
  box(a, "a1", {0, 0}, {10, 10});
  EXPECT_EQ(walk(walker, world), "A a1 B");
  EXPECT_EQ(walk(walker, world), "A a1 B");
  EXPECT_EQ(walker.searches(), 1u);

  struct Case {
    const char* change;
    std::function<void()> apply;
    const char* expected;
  };
  GameObject* nested = nullptr;
  // Each row starts from the tree the previous one left, so the order matters: B stays disabled to
  // the end, and nested is filled by one row and destroyed by the next.
  const Case cases[] = {
      {"a sort order (no search needed)", [&] { b.getComponent<Canvas>()->setSortOrder(-1); }, "B A a1"},
      {"ties go back to hierarchy order", [&] { b.getComponent<Canvas>()->setSortOrder(0); }, "A a1 B"},
      {"an object deactivated", [&] { a.setActive(false); }, "B"},
      {"and activated", [&] { a.setActive(true); }, "A a1 B"},
      {"a canvas disabled", [&] { b.getComponent<Canvas>()->setEnabled(false); }, "A a1"},
      {"a new root canvas", [&] { canvas("C", 2); }, "A a1 C"},
      {"a canvas moved under another", [&] {
         nested = &canvas("D", 9);
         // D has sort order 9, yet it is visited inside A and before C with 2: a nested canvas
         // goes with its parent.
         nested->setParent(&a);
       }, "A a1 D C"},
      {"a canvas destroyed", [&] { world.destroyImmediate(*nested); }, "A a1 C"},
      {"a canvas component removed", [&] {
         world.destroy(*a.getComponent<Canvas>());
         // destroy does not take effect at once as destroyImmediate does, so a frame runs before
         // the walk.
         step();
       }, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const uint64_t searches = walker.searches();
    c.apply();
    EXPECT_EQ(walk(walker, world), c.expected);
    EXPECT_EQ(walk(walker, world), c.expected);
    // The two walks after a change may cost one search between them, even in the row that both
    // creates and moves a canvas.
    EXPECT_LE(walker.searches(), searches + 1);
  }
  const uint64_t searches = walker.searches();
  // Frames that change nothing in the tree must leave the list valid.
  for (int i = 0; i < 10; ++i) step();
  walk(walker, world);
  EXPECT_EQ(walker.searches(), searches);
}

TEST_F(UiWalkCacheTest, AStillPointerIsCastUnderOnlyWhenItMovesIsPressedOrTheInterfaceChanges) {
  GameObject& c = canvas();
  GameObject& left = target(c, "Left", {-300, 0});
  left.addComponent<HoverRecorder>(journal);
  GameObject& right = target(c, "Right", {300, 0});
  right.addComponent<HoverRecorder>(journal);
  move(at({-300, 0}));
  EXPECT_EQ(journalText(), "enter Left");

  const uint64_t still = events->raycasts();
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(events->raycasts(), still) << "a pointer that does not move is not cast again";

  move(at({300, 0}));
  EXPECT_EQ(journalText(), "enter Left, exit Left, enter Right");
  EXPECT_GT(events->raycasts(), still);

  // A screen coming up under a still pointer is seen at the next frame.
  journal.clear();
  // Same place as Right but added later, so it lies on top and takes over the pointer without a
  // new pointer event.
  GameObject& cover = target(c, "Cover", {300, 0});
  cover.addComponent<HoverRecorder>(journal);
  step();
  EXPECT_EQ(journalText(), "exit Right, enter Cover");

  journal.clear();
  const uint64_t beforeTap = events->raycasts();
  tap(at({300, 0}));
  // No enter or exit appears, since the pointer was already over Cover when the tap began.
  EXPECT_EQ(journalText(), "down Cover, up Cover, click Cover");
  EXPECT_GT(events->raycasts(), beforeTap);
}

}  // namespace
}  // namespace engine::test
