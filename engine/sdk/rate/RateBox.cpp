/*
 * Decides when to offer a rating dialog and stores what the player answered. Session count, event
 * count, play time and answer are kept in the PrefsStore: awake() counts a session, update()
 * gathers play time and writes it in steps, and ShowIfConditionsMet() weighs them all. The first
 * box to wake becomes the instance, and a second one neither counts nor listens to the buttons.
 * Without a store the saved counts read as zero.
 */
#include "engine/sdk/rate/RateBox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"

namespace engine {
namespace {
Ref<RateBox> gInstance;
}  // namespace

RateBox* RateBox::instance() { return gInstance.get(); }

PrefsStore* RateBox::prefs() const { return world().service<PrefsStore>(); }

void RateBox::awake() {
  if (gInstance && gInstance.get() != this) {
    Log::warning("[RateBox] a second rate box on '" + gameObject().name() + "' is ignored");
    return;
  }
  gInstance = Ref<RateBox>(this);
  if (PrefsStore* p = prefs()) p->setInt(SESSIONS, p->getInt(SESSIONS, 0) + 1);
  if (dialog) dialog->setActive(false);
}

void RateBox::start() {
  if (instance() != this) return;
  if (bRate) bRate->onClick().addListener([this] { Answered(Answer::Rated); });
  if (bLater) bLater->onClick().addListener([this] { Later(); });
  if (bNever) bNever->onClick().addListener([this] { Answered(Answer::Never); });
}

void RateBox::update() {
  if (instance() != this) return;
  // Play time is real time with the app in front; a frozen game (an ad on screen) still counts.
  unsaved_ += world().time().unscaledDeltaTime;
  sinceSave_ += world().time().unscaledDeltaTime;
  if (sinceSave_ >= kSaveEverySeconds) SavePlayTime();
}

void RateBox::onApplicationPause(bool paused) {
  if (paused) SavePlayTime();
}

void RateBox::onApplicationQuit() { SavePlayTime(); }

void RateBox::onDestroy() {
  // An ignored second box must not clear the instance, which still belongs to the first.
  if (instance() != this) return;
  SavePlayTime();
  gInstance.reset();
}

void RateBox::SavePlayTime() {
  // Restarted even when nothing can be written, so without a store the next try waits a full
  // interval; unsaved_ keeps its time until a write is made.
  sinceSave_ = 0.f;
  PrefsStore* p = prefs();
  if (!p || unsaved_ <= 0.0) return;
  p->setFloat(PLAY_SECONDS, static_cast<float>(p->getFloat(PLAY_SECONDS, 0.f) + unsaved_));
  unsaved_ = 0.0;
}

int RateBox::Sessions() const { return prefs() ? prefs()->getInt(SESSIONS, 0) : 0; }
int RateBox::Events() const { return prefs() ? prefs()->getInt(EVENTS, 0) : 0; }
// Adds the time not yet written, so the result does not lag behind by up to one save interval.
double RateBox::PlaySeconds() const { return (prefs() ? prefs()->getFloat(PLAY_SECONDS, 0.f) : 0.0) + unsaved_; }

RateBox::Answer RateBox::GetAnswer() const {
  const int a = prefs() ? prefs()->getInt(ANSWER, 0) : 0;
  // Any stored number other than 1 or 2 counts as no answer.
  return a == 1 ? Answer::Rated : a == 2 ? Answer::Never : Answer::None;
}

void RateBox::RecordEvent() {
  if (PrefsStore* p = prefs()) p->setInt(EVENTS, p->getInt(EVENTS, 0) + 1);
}

bool RateBox::ConditionsMet() const {
  if (GetAnswer() != Answer::None) return false;
  const int sessions = Sessions();
  const int laterAt = prefs() ? prefs()->getInt(LATER_AT, 0) : 0;
  // With Later pressed in session 4 and remindAfterSessions at 3, sessions 4 to 6 are refused and
  // session 7 is the first allowed. A stored 0 means the dialog was not postponed.
  if (laterAt > 0 && sessions < laterAt + remindAfterSessions) return false;
  return sessions >= minSessions && Events() >= minEvents && PlaySeconds() >= minPlayMinutes * 60.0;
}

bool RateBox::ShowIfConditionsMet() {
  // A dialog already on screen gives false, so the caller learns that this call did not open it.
  if (currentPopup() || !ConditionsMet()) return false;
  Show();
  return true;
}

// Checks neither the conditions nor the stored answer, so a direct call can bring the dialog back
// after Rated or Never.
void RateBox::Show() {
  if (!dialog) {
    Log::warning("[RateBox] no dialog is set on '" + gameObject().name() + "'; nothing to show");
    return;
  }
  dialog->setActive(true);
}

GameObject* RateBox::currentPopup() const {
  GameObject* d = dialog.get();
  return d && d->activeInHierarchy() ? d : nullptr;
}

void RateBox::Hide() {
  if (dialog) dialog->setActive(false);
}

std::string RateBox::StoreUrl() const {
  return "https://play.google.com/store/apps/details?id=" + settings_.storeBundleId;
}

void RateBox::Answered(Answer answer) {
  // Stored before the store page is tried, so the answer holds even when no page can open, and
  // ConditionsMet() refuses from then on.
  if (PrefsStore* p = prefs()) p->setInt(ANSWER, static_cast<int>(answer));
  if (answer == Answer::Rated) {
    if (settings_.storeBundleId.empty()) {
      Log::warning("[RateBox] no store bundle identifier is set; the store page cannot open");
    } else {
      openUrl(StoreUrl());
    }
  }
  Hide();
}

void RateBox::Later() {
  // Keeps the current session number, from which ConditionsMet() counts the waiting sessions; the
  // answer itself stays unset.
  if (PrefsStore* p = prefs()) p->setInt(LATER_AT, Sessions());
  Hide();
}

}  // namespace engine
