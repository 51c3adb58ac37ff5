/*
 * Turns four termination signals into one number that ordinary code polls. install() saves the
 * earlier handlers and uninstall() puts them back. Neither touches the recorded signal, so a
 * pending quit survives both until clear().
 */
#include "engine/platform/QuitSignals.h"

#include <signal.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// volatile sig_atomic_t is a type a handler may write while other code is interrupted. A later
// signal overwrites an earlier one.
volatile std::sig_atomic_t gSignal = 0;

constexpr std::array<int, 4> kQuitSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct Installed {
  bool active = false;
  std::array<struct sigaction, kQuitSignals.size()> previous{};
};

Installed& installed() {
  static Installed s;
  return s;
}

extern "C" void onQuitSignal(int signal) { gSignal = signal; }

}  // namespace

bool QuitSignals::install() {
  Installed& s = installed();
  // Installing twice would save our own handler as the previous one, and uninstall() could no
  // longer restore the original.
  if (s.active) return true;
  struct sigaction action {};
  action.sa_handler = &onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted reads and writes: a quit is handled at the next frame, not mid-call.
  action.sa_flags = SA_RESTART;
  // If index 2 fails, the rollback restores 1 and then 0; index 2 was never changed, and active
  // stays false.
  for (size_t i = 0; i < kQuitSignals.size(); ++i) {
    if (sigaction(kQuitSignals[i], &action, &s.previous[i]) == 0) continue;
    // Saved at once because building and logging the message may change errno.
    const int error = errno;
    Log::error(std::string("QuitSignals: cannot install the SIG") + sigabbrev_np(kQuitSignals[i]) +
               " handler: " + std::strerror(error));
    while (i-- > 0) sigaction(kQuitSignals[i], &s.previous[i], nullptr);
    return false;
  }
  s.active = true;
  return true;
}

void QuitSignals::uninstall() {
  Installed& s = installed();
  if (!s.active) return;
  for (size_t i = 0; i < kQuitSignals.size(); ++i) sigaction(kQuitSignals[i], &s.previous[i], nullptr);
  s.active = false;
}

bool QuitSignals::requested() { return gSignal != 0; }
int QuitSignals::lastSignal() { return static_cast<int>(gSignal); }
void QuitSignals::clear() { gSignal = 0; }

}  // namespace engine
