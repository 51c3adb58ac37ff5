#pragma once

#include <memory>
#include <string>

namespace engine {

/// Layout the on-screen keyboard shows; a platform without a layout uses Default.
enum class KeyboardKind {
  Default, AsciiCapable, NumbersAndPunctuation, Url, NumberPad, PhonePad, NamePhonePad, EmailAddress,
  Social, Search, DecimalPad
};

/// Where an opened keyboard is: still shown, or closed by confirming, cancelling or losing focus.
enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };

/// Everything a caller asks of an on-screen keyboard, in the order of Keyboard::open.
struct KeyboardRequest {
  std::string text;
  KeyboardKind kind = KeyboardKind::Default;
  bool autocorrection = true;
  bool multiline = false;
  bool secure = false;
  bool alert = false;
  std::string placeholder;
  int characterLimit = 0;  ///< 0: no limit; otherwise the most code points the text may hold
};

/// One opened keyboard. A caller polls it each frame until active() turns false.
class KeyboardSession {
 public:
  virtual ~KeyboardSession() = default;
  /// True while the keyboard is on screen.
  virtual bool active() const = 0;
  virtual KeyboardStatus status() const = 0;
  /// The text as typed so far; after Done, the confirmed text.
  virtual std::string text() const = 0;
};

/// The platform's on-screen keyboard.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  /// Shows a keyboard; empty when the platform has none. Opening another one closes the previous
  /// one with LostFocus.
  std::shared_ptr<KeyboardSession> open(std::string text, KeyboardKind kind = KeyboardKind::Default,
                                        bool autocorrection = true, bool multiline = false, bool secure = false,
                                        bool alert = false, std::string placeholder = {},
                                        int characterLimit = 0) {
    return openRequest(KeyboardRequest{std::move(text), kind, autocorrection, multiline, secure, alert,
                                       std::move(placeholder), characterLimit});
  }

 protected:
  virtual std::shared_ptr<KeyboardSession> openRequest(KeyboardRequest request) = 0;
};

}  // namespace engine
