#include "engine/platform/QuitSignals.h"

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

volatile std::sig_atomic_t gSignal = 0;

struct Installed {
  bool active = false;
  struct sigaction previousInt {};
  struct sigaction previousTerm {};
};

Installed& installed() {
  static Installed s;
  return s;
}

extern "C" void onQuitSignal(int signal) { gSignal = signal; }

}  // namespace

bool QuitSignals::install() {
  Installed& s = installed();
  if (s.active) return true;
  struct sigaction action {};
  action.sa_handler = &onQuitSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted reads and writes: a quit is handled at the next frame, not mid-call.
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &action, &s.previousInt) != 0) {
    Log::error(std::string("QuitSignals: cannot install the SIGINT handler: ") + std::strerror(errno));
    return false;
  }
  if (sigaction(SIGTERM, &action, &s.previousTerm) != 0) {
    Log::error(std::string("QuitSignals: cannot install the SIGTERM handler: ") + std::strerror(errno));
    sigaction(SIGINT, &s.previousInt, nullptr);
    return false;
  }
  s.active = true;
  return true;
}

void QuitSignals::uninstall() {
  Installed& s = installed();
  if (!s.active) return;
  sigaction(SIGINT, &s.previousInt, nullptr);
  sigaction(SIGTERM, &s.previousTerm, nullptr);
  s.active = false;
}

bool QuitSignals::requested() { return gSignal != 0; }
int QuitSignals::lastSignal() { return static_cast<int>(gSignal); }
void QuitSignals::clear() { gSignal = 0; }

}  // namespace engine
