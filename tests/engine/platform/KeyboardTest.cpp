/*
 * Tests the keyboard contract through its headless implementation. open() returns a session that
 * the caller watches, while the test plays the user through last(), typing, confirming or
 * cancelling; both see the same status and text. A session starts Visible and ends once, as Done,
 * Canceled or LostFocus.
 */
#include "engine/platform/HeadlessKeyboard.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(KeyboardTest, OpenPassesEveryArgumentThrough) {
  HeadlessKeyboard keyboard;
  Keyboard& platform = keyboard;
  auto session = platform.open("Bob", KeyboardKind::EmailAddress, false, true, true, true, "Your name", 12);
  ASSERT_TRUE(session);
  const KeyboardRequest& r = keyboard.lastRequest();
  EXPECT_EQ(r.text, "Bob");
  EXPECT_EQ(r.kind, KeyboardKind::EmailAddress);
  EXPECT_FALSE(r.autocorrection);
  EXPECT_TRUE(r.multiline);
  EXPECT_TRUE(r.secure);
  EXPECT_TRUE(r.alert);
  EXPECT_EQ(r.placeholder, "Your name");
  EXPECT_EQ(r.characterLimit, 12);

  // With the text alone given, the defaults apply: autocorrection on, the other flags off and a
  // limit of 0.
  platform.open("x");
  const KeyboardRequest& d = keyboard.lastRequest();
  EXPECT_EQ(d.kind, KeyboardKind::Default);
  EXPECT_TRUE(d.autocorrection);
  EXPECT_FALSE(d.multiline || d.secure || d.alert);
  EXPECT_EQ(d.characterLimit, 0);
}

TEST(KeyboardTest, ConfirmDeliversTheTypedText) {
  HeadlessKeyboard keyboard;
  auto session = keyboard.open("start");
  EXPECT_TRUE(session->active());
  EXPECT_EQ(session->status(), KeyboardStatus::Visible);
  keyboard.last()->type("typed");
  keyboard.last()->confirm();
  EXPECT_FALSE(session->active());
  EXPECT_EQ(session->status(), KeyboardStatus::Done);
  EXPECT_EQ(session->text(), "typed");
  // Closed is final: later input changes nothing.
  keyboard.last()->type("late");
  keyboard.last()->cancel();
  EXPECT_EQ(session->status(), KeyboardStatus::Done);
  EXPECT_EQ(session->text(), "typed");
}

TEST(KeyboardTest, CancelAndFocusLossAreNotDone) {
  HeadlessKeyboard keyboard;
  auto canceled = keyboard.open("a");
  keyboard.last()->cancel();
  EXPECT_FALSE(canceled->active());
  EXPECT_EQ(canceled->status(), KeyboardStatus::Canceled);

  auto first = keyboard.open("first");
  // Opening a second session takes the focus from the first, which closes without a user action.
  auto second = keyboard.open("second");
  EXPECT_EQ(first->status(), KeyboardStatus::LostFocus);
  EXPECT_TRUE(second->active());
}

TEST(KeyboardTest, CharacterLimitCountsCodePoints) {
  HeadlessKeyboard keyboard;
  // The accented letter takes two bytes but counts as one character, so a limit of 2 keeps three
  // bytes. Typed text is cut the same way: three euro signs become two, six bytes.
  auto session = keyboard.open("h\xc3\xa9llo", KeyboardKind::Default, true, false, false, false, "", 2);
  EXPECT_EQ(session->text(), "h\xc3\xa9");
  keyboard.last()->type("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac");
  EXPECT_EQ(session->text(), "\xe2\x82\xac\xe2\x82\xac");
}

TEST(KeyboardTest, UnavailableKeyboardReturnsNoHandle) {
  HeadlessKeyboard keyboard;
  keyboard.setAvailable(false);
  EXPECT_EQ(keyboard.open("x"), nullptr);
}

}  // namespace
}  // namespace engine
