/*
 * Imitates an on-screen keyboard in memory. openRequest() creates a session that the caller polls,
 * while a test drives the same object through last(). A session leaves Visible once, through
 * close(), after which its text and status no longer change.
 */
#include "engine/platform/HeadlessKeyboard.h"

#include <cassert>

namespace engine {
namespace {

// Cuts UTF-8 text after `limit` code points (0: no limit), never inside a multi-byte sequence.
std::string limitCodePoints(std::string text, int limit) {
  if (limit <= 0) return text;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if ((u & 0xc0) == 0x80) continue;  // continuation byte
    // Testing before counting puts the cut where the first excess code point starts: "aéb" with
    // limit 2 is cut at byte 3, keeping both bytes of é.
    if (count == limit) {
      text.resize(i);
      break;
    }
    ++count;
  }
  return text;
}

}  // namespace

const KeyboardRequest& HeadlessKeyboard::lastRequest() const {
  assert(last_ && "HeadlessKeyboard::lastRequest before any open");
  return last_->request();
}

std::shared_ptr<KeyboardSession> HeadlessKeyboard::openRequest(KeyboardRequest request) {
  // A refused open leaves the previous session as it was, still active if it was active.
  if (!available_) return nullptr;
  if (last_ && last_->active()) last_->loseFocus();
  last_ = std::make_shared<Session>(std::move(request));
  return last_;
}

// text_ reads the request_ member because the parameter has been moved from; this needs request_
// declared before text_. request_.text keeps the uncut original.
HeadlessKeyboard::Session::Session(KeyboardRequest request)
    : request_(std::move(request)), text_(limitCodePoints(request_.text, request_.characterLimit)) {}

void HeadlessKeyboard::Session::type(std::string text) {
  if (!active()) return;
  text_ = limitCodePoints(std::move(text), request_.characterLimit);
}

void HeadlessKeyboard::Session::confirm() { close(KeyboardStatus::Done); }
void HeadlessKeyboard::Session::cancel() { close(KeyboardStatus::Canceled); }
void HeadlessKeyboard::Session::loseFocus() { close(KeyboardStatus::LostFocus); }

void HeadlessKeyboard::Session::close(KeyboardStatus status) {
  // The first close wins: cancel() after confirm() leaves Done.
  if (active()) status_ = status;
}

}  // namespace engine
