#pragma once

union SDL_Event;

namespace engine {

/// A change of the application's run state that the lifecycle notifications follow.
enum class AppLifecycleEvent { None, Pause, Resume, Quit };

/// Folds window and signal events into pause, resume and quit, each reported once per change:
/// minimising and then losing focus is one pause, and the app resumes only when it is both
/// restored and focused again. The frame loop feeds it every SDL event and polls it once a frame.
class AppLifecycleMonitor {
 public:
  /// The change `event` causes, or None.
  AppLifecycleEvent onEvent(const SDL_Event& event);
  /// Quit when a SIGINT or SIGTERM has arrived (QuitSignals) and quit was not reported yet.
  AppLifecycleEvent pollSignals();

  bool paused() const { return minimised_ || !focused_; }
  bool quitting() const { return quit_; }

  /// The same state changes without SDL (headless runs and tests).
  AppLifecycleEvent setMinimised(bool minimised);
  AppLifecycleEvent setFocused(bool focused);
  AppLifecycleEvent requestQuit();

 private:
  AppLifecycleEvent update(bool minimised, bool focused);

  // A window starts shown and, as far as we know, focused: no event arrives to say so under
  // the offscreen driver.
  bool minimised_ = false;
  bool focused_ = true;
  bool quit_ = false;
};

}  // namespace engine
