#pragma once

#include <memory>

#include "engine/platform/Keyboard.h"

namespace engine {

/// An on-screen keyboard with no screen: tests and headless runs type into it and confirm,
/// cancel or take the focus away.
class HeadlessKeyboard : public Keyboard {
 public:
  class Session;

  /// When false, open() returns empty, as on a platform without an on-screen keyboard.
  void setAvailable(bool available) { available_ = available; }
  /// The most recently opened session (empty before the first open).
  std::shared_ptr<Session> last() const { return last_; }
  /// The request the last session was opened with.
  const KeyboardRequest& lastRequest() const;

 protected:
  std::shared_ptr<KeyboardSession> openRequest(KeyboardRequest request) override;

 private:
  bool available_ = true;
  std::shared_ptr<Session> last_;
};

/// The session type handed out by HeadlessKeyboard, with the "user" side of the keyboard.
class HeadlessKeyboard::Session : public KeyboardSession {
 public:
  explicit Session(KeyboardRequest request);

  bool active() const override { return status_ == KeyboardStatus::Visible; }
  KeyboardStatus status() const override { return status_; }
  std::string text() const override { return text_; }
  const KeyboardRequest& request() const { return request_; }

  /// Replaces the text as if typed, cut to the character limit. Ignored once closed.
  void type(std::string text);
  /// Closes with Done, keeping the text.
  void confirm();
  /// Closes with Canceled.
  void cancel();
  /// Closes with LostFocus.
  void loseFocus();

 private:
  void close(KeyboardStatus status);

  KeyboardRequest request_;
  std::string text_;
  KeyboardStatus status_ = KeyboardStatus::Visible;
};

}  // namespace engine
