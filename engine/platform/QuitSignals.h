#pragma once

namespace engine {

/// SIGINT, SIGTERM, SIGHUP and SIGQUIT as a quit request the frame loop polls, so a terminal's
/// Ctrl-C or Ctrl-\, a closed terminal or a service manager's stop runs the normal quit path (quit
/// notifications, store flush) instead of killing the process. The handler only sets a flag,
/// which is all a signal handler may safely do.
class QuitSignals {
 public:
  /// Installs the handlers (idempotent). False and one log line when sigaction fails; nothing is
  /// left half installed then.
  static bool install();
  /// Puts back the handlers that were there before install().
  static void uninstall();
  /// True once a quit signal has arrived since the last clear().
  static bool requested();
  /// The signal number that arrived last, 0 when none.
  static int lastSignal();
  static void clear();
};

}  // namespace engine
