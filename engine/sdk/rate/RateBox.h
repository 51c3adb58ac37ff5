#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Button;
class GameObject;
class PrefsStore;

/// The rate-this-game popup package: one instance per process, its store identifiers, its own
/// display conditions (launches, events, play time, the player's answer) kept in the persistent
/// store, and its dialog, an object of the scene with three buttons: rate now (opens the store
/// page), later (asks again a few launches on) and never.
class RateBox final : public Behaviour {
 public:
  /// Where the rate button leads.
  struct Settings {
    std::string iosAppId;
    std::string storeBundleId;
  };
  /// The player's answer so far.
  enum class Answer { None = 0, Rated = 1, Never = 2 };

  static constexpr const char* SESSIONS = "RATEBOX_SESSIONS";
  static constexpr const char* EVENTS = "RATEBOX_EVENTS";
  static constexpr const char* PLAY_SECONDS = "RATEBOX_PLAY_SECONDS";
  static constexpr const char* ANSWER = "RATEBOX_ANSWER";
  static constexpr const char* LATER_AT = "RATEBOX_LATER_AT";
  /// Play time is written to the store this often (and when the app pauses or quits).
  static constexpr float kSaveEverySeconds = 10.f;

  /// The live package; null before its object woke or after it was destroyed.
  static RateBox* instance();

  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }

  /// Shows the dialog when every display condition holds; true when it did.
  bool ShowIfConditionsMet();
  /// Shows the dialog whatever the conditions say.
  void Show();
  /// The dialog while it is on screen, else null.
  GameObject* currentPopup() const;
  /// Counts one significant event (a won level) toward the event condition.
  void RecordEvent();

  /// The conditions: no answer yet (or "later" long enough ago), enough launches, events and play time.
  bool ConditionsMet() const;
  int Sessions() const;
  int Events() const;
  /// Play time so far, the part not yet written included.
  double PlaySeconds() const;
  Answer GetAnswer() const;
  /// The store page the rate button opens.
  std::string StoreUrl() const;

  // Set in the scene.
  Ref<GameObject> dialog;
  Ref<Button> bRate;
  Ref<Button> bLater;
  Ref<Button> bNever;
  int minSessions = 3;
  int minEvents = 3;
  float minPlayMinutes = 4.f;
  /// After "later", launches before the dialog may show again.
  int remindAfterSessions = 2;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;
  void onDestroy() override;

 private:
  PrefsStore* prefs() const;
  void Answered(Answer answer);
  void Later();
  void Hide();
  void SavePlayTime();

  Settings settings_;
  double unsaved_ = 0.0;
  float sinceSave_ = 0.f;
};

}  // namespace engine
