/*
 * Sends taps, presses, moves and releases to small interface trees and checks which object hears
 * them. The fixture's helpers build canvases and targets, and its journal collects the events the
 * recorders receive, so most tests compare one line of text such as "down A, up A, click A". The
 * object is chosen at the press, and the release goes to it wherever the pointer has gone since.
 * Tests that send several gestures clear the journal in between, unless they mean to show that
 * nothing was added.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

using EventRoutingTest = UiFixture;

TEST_F(EventRoutingTest, ThePressGoesToTheTopmostTarget) {
  // A later sibling covers an earlier one (and its children); a child covers its parent; a
  // canvas with a higher sort order covers everything of a lower one.
  GameObject& low = canvas("Low", 0);
  GameObject& top = canvas("Top", 5);
  GameObject& a = target(low, "A", {0, 0}, {400, 400});   // x from -200 to 200
  target(a, "A.child", {-120, 0}, {100, 100});             // x from -170 to -70
  target(low, "B", {100, 0}, {400, 400});                  // x from -100 to 300
  target(top, "C", {250, 0}, {100, 100});

  struct Case {
    glm::vec2 point;
    const char* expected;
  };
  const Case cases[] = {
      {at({-185, 0}), "A"},        // only A there
      {at({-150, 0}), "A.child"},  // the child covers its parent
      {at({0, 0}), "B"},           // B is A's later sibling
      {at({-80, 0}), "B"},         // B also covers A's child
      {at({250, 0}), "C"},         // the higher canvas covers B
      {at({0, 600}), ""},          // nothing there
  };
  for (const Case& c : cases) {
    journal.clear();
    tap(c.point);
    // A tap on a target leaves three entries in a fixed order, and a tap on nothing leaves none.
    // The text is compared as a whole, so an extra event on a covered target would fail the case
    // too.
    const std::string expected = *c.expected ? std::string("down ") + c.expected + ", up " + c.expected + ", click " + c.expected : "";
    EXPECT_EQ(journalText(), expected) << "at " << c.point.x << "," << c.point.y;
  }
}

TEST_F(EventRoutingTest, SortOrderBeatsHierarchyOrder) {
  // The canvas with the higher order is created first. If the order in the hierarchy decided, the
  // later canvas would cover it and win the tap.
  GameObject& first = canvas("First", 3);
  GameObject& second = canvas("Second", 1);
  target(first, "OnFirst", {0, 0});
  target(second, "OnSecond", {0, 0});
  tap(at({0, 0}));
  EXPECT_EQ(journalText(), "down OnFirst, up OnFirst, click OnFirst");
  EXPECT_EQ(events->raycast(at({0, 0}))->gameObject().name(), "OnFirst");
}

TEST_F(EventRoutingTest, HiddenOrMutedTargetsLetThePointerThrough) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. Each one gets
    // the covering object and switches off one thing that lets it catch the pointer.
    void (*mute)(GameObject& cover);
  };
  const Case cases[] = {
      {"object switched off", [](GameObject& o) { o.setActive(false); }},
      {"image disabled", [](GameObject& o) { o.getComponent<Image>()->setEnabled(false); }},
      {"not a raycast target", [](GameObject& o) { o.getComponent<Image>()->setRaycastTarget(false); }},
      {"canvas disabled", [](GameObject& o) { o.parent()->getComponent<Canvas>()->setEnabled(false); }},
  };
  for (const Case& c : cases) {
    // Each case builds its own pair of canvases, so a switch thrown in one case cannot affect the
    // next.
    GameObject& below = canvas("Below", 0);
    GameObject& above = canvas("Above", 1);
    target(below, "Under", {0, 0});
    GameObject& cover = target(above, "Cover", {0, 0});
    c.mute(cover);
    journal.clear();
    tap(at({0, 0}));
    EXPECT_EQ(journalText(), "down Under, up Under, click Under") << c.name;
    // The canvases are destroyed at once, not at the end of a frame, so they are gone before the
    // next case builds its own at the same place.
    world.destroyImmediate(below);
    world.destroyImmediate(above);
  }

  // A transparent image still catches the pointer: only the flags above let it through.
  GameObject& root = canvas();
  target(root, "Under", {0, 0});
  GameObject& veil = target(root, "Veil", {0, 0});
  veil.getComponent<Image>()->setAlpha(0.0f);
  journal.clear();
  tap(at({0, 0}));
  EXPECT_EQ(journalText(), "down Veil, up Veil, click Veil");
}

TEST_F(EventRoutingTest, DisabledHandlersHearNothing) {
  GameObject& root = canvas();
  GameObject& t = target(root, "T", {0, 0});
  t.getComponent<PointerRecorder>()->setEnabled(false);
  tap(at({0, 0}));
  EXPECT_EQ(journalText(), "") << "the image is hit, but its object has no enabled handler";
}

TEST_F(EventRoutingTest, ANonInteractableButtonBlocksButDoesNotClick) {
  GameObject& root = canvas();
  GameObject& lower = box(root, "Lower", {0, 0}, {300, 300});
  lower.addComponent<Image>();
  auto& lowerButton = lower.addComponent<Button>();
  // The upper box lies wholly inside the lower one and both are centred, so each tap at the centre
  // falls on both. Only the covering decides which button could click.
  GameObject& upper = box(root, "Upper", {0, 0}, {200, 100});
  upper.addComponent<Image>();
  auto& upperButton = upper.addComponent<Button>();
  int lowerClicks = 0;
  int upperClicks = 0;
  lowerButton.onClick().addListener([&] { ++lowerClicks; });
  upperButton.onClick().addListener([&] { ++upperClicks; });

  tap(at({0, 0}));
  EXPECT_EQ(upperClicks, 1);
  EXPECT_EQ(lowerClicks, 0);

  upperButton.setInteractable(false);
  tap(at({0, 0}));
  EXPECT_EQ(upperClicks, 1) << "not interactable: no click";
  EXPECT_EQ(lowerClicks, 0) << "and the button under it is covered";
  EXPECT_TRUE(events->isPointerOverUI(at({0, 0})));

  upperButton.setEnabled(false);
  tap(at({0, 0}));
  EXPECT_EQ(upperClicks, 1);
  EXPECT_EQ(lowerClicks, 0) << "a disabled button's image still covers the one below";

  // Switching off the whole object takes its image away as well, which neither of the two earlier
  // steps did.
  upper.setActive(false);
  tap(at({0, 0}));
  EXPECT_EQ(lowerClicks, 1) << "once the upper button is gone, the lower one is reached";
}

TEST_F(EventRoutingTest, AClickNeedsTheReleaseOverTheSameObject) {
  GameObject& root = canvas();
  target(root, "A", {-200, 0});
  target(root, "B", {200, 0});

  // The pointer is released over a different target from the one it pressed. B must hear neither
  // the release nor a click, since it never got the press.
  down(at({-200, 0}));
  move(at({200, 0}));
  up(at({200, 0}));
  EXPECT_EQ(journalText(), "down A, up A") << "the release goes to A, but there is no click";

  journal.clear();
  down(at({-200, 0}));
  // The pointer leaves A and returns to a slightly different spot on it. Only the object under the
  // release counts for the click, not the path taken there.
  move(at({200, 0}));
  move(at({-210, 10}));
  up(at({-210, 10}));
  EXPECT_EQ(journalText(), "down A, up A, click A") << "coming back over A before the release clicks";

  journal.clear();
  down(at({0, 600}));
  up(at({-200, 0}));
  EXPECT_EQ(journalText(), "") << "a press that started on nothing clicks nothing";
}

TEST_F(EventRoutingTest, EventsBubbleToTheFirstParentWithAHandler) {
  GameObject& root = canvas();
  GameObject& button = target(root, "Button", {0, 0}, {300, 120});
  // The label is as large as the button and lies over it, so the tap at x = -50 meets the label
  // first. The icon spans 70 to 130 and is not involved.
  GameObject& label = box(button, "Label", {0, 0}, {300, 120});
  label.addComponent<Text>().setText("Play");
  GameObject& icon = target(button, "Icon", {100, 0}, {60, 60});

  tap(at({-50, 0}));
  EXPECT_EQ(journalText(), "down Button, up Button, click Button") << "the label has no handler: its parent gets them";

  journal.clear();
  tap(at({100, 0}));
  EXPECT_EQ(journalText(), "down Icon, up Icon, click Icon") << "a child with a handler keeps them";

  journal.clear();
  // Only the recorder is disabled. The icon's image still lies under the pointer, and the search
  // for a handler moves on from the icon to its parent.
  icon.getComponent<PointerRecorder>()->setEnabled(false);
  tap(at({100, 0}));
  EXPECT_EQ(journalText(), "down Button, up Button, click Button") << "a disabled handler is passed over";
}

/// Switches its own object off when pressed.
class HideOnDown final : public Component, public IPointerDownHandler {
 public:
  void OnPointerDown(const PointerEventData&) override { gameObject().setActive(false); }
};

/// Destroys its object when clicked.
class DestroyOnClick final : public Component, public IPointerClickHandler {
 public:
  void OnPointerClick(const PointerEventData&) override { world().destroy(gameObject()); }
};

TEST_F(EventRoutingTest, HandlersMayHideOrDestroyTheirObject) {
  GameObject& root = canvas();
  GameObject& hiding = target(root, "Hiding", {-200, 0});
  // The object now has two handlers for the press, the recorder and the one that hides it. The
  // press is still journalled, but the release and the click that would follow are not.
  hiding.addComponent<HideOnDown>();
  tap(at({-200, 0}));
  EXPECT_EQ(journalText(), "down Hiding") << "an object switched off by the press hears no release";
  EXPECT_FALSE(events->isPressOverUI(0));

  journal.clear();
  GameObject& doomed = target(root, "Doomed", {200, 0});
  doomed.addComponent<DestroyOnClick>();
  // The reference turns false once the object is destroyed, so the test can check for it without
  // touching the object itself.
  const Ref<GameObject> ref(&doomed);
  tap(at({200, 0}));
  EXPECT_EQ(journalText(), "down Doomed, up Doomed, click Doomed");
  EXPECT_FALSE(ref) << "destroyed at the end of the frame of the click";
  // The journal is deliberately left as it was: the same text after a second tap at this spot
  // shows that no event was added.
  tap(at({200, 0}));
  EXPECT_EQ(journalText(), "down Doomed, up Doomed, click Doomed") << "nothing there any more";
}

TEST_F(EventRoutingTest, FingersAreRoutedIndependently) {
  GameObject& root = canvas();
  target(root, "Left", {-200, 0});
  target(root, "Right", {200, 0});
  down(at({-200, 0}), 0);
  down(at({200, 0}), 1);
  EXPECT_TRUE(events->isPressOverUI(0));
  EXPECT_TRUE(events->isPressOverUI(1));
  // Both fingers lift over the right target. The first had pressed the left one, which gets the
  // release but no click, while the second pressed and released on the same object and clicks.
  up(at({200, 0}), 0);  // the first finger slid over to the right before lifting
  up(at({200, 0}), 1);
  EXPECT_EQ(journalText(), "down Left, down Right, up Left, up Right, click Right");
  EXPECT_FALSE(events->isPressOverUI(0));
}

TEST_F(EventRoutingTest, WorldTouchesAreToldApartFromInterfaceTouches) {
  GameObject& root = canvas();
  target(root, "Button", {0, 0});
  EXPECT_TRUE(events->isPointerOverUI(at({0, 0})));
  EXPECT_FALSE(events->isPointerOverUI(at({0, 300})));
  // Whether a press counts as one on the interface is settled when it begins. Asking about a
  // point, as above, depends only on what lies there now.
  down(at({0, 300}));
  EXPECT_FALSE(events->isPressOverUI(0)) << "a press on the world";
  move(at({0, 0}));
  EXPECT_FALSE(events->isPressOverUI(0)) << "stays a world press when it slides over a button";
  up(at({0, 0}));
  EXPECT_EQ(journalText(), "");
}

}  // namespace
}  // namespace engine::test
