/*
 * Checks a link and, if it passes, hands it to a program started as a separate process. openUrl
 * calls urlRefusal first; an empty result means accepted, and the same convention runs through
 * checkAuthority and checkPort, whose text becomes the logged reason. The URL then goes as one
 * argument to the launcher in launcherSlot, or to spawnDetached when that slot is empty.
 * spawnDetached does not wait for the program to end, so success means it started, not that a page
 * opened.
 */
#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

constexpr std::size_t kMaxUrlLength = 8192;
constexpr std::size_t kMaxLoggedLength = 200;

ProgramLauncher& launcherSlot() {
  static ProgramLauncher launcher;
  return launcher;
}

// `prefix` must be given in lower case, since only the characters of `s` are folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isHexOrIpv6Char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// Five digits at most keep the value at or below 99999, so it cannot overflow before the range
// test. "443" passes; "0", "65536" and an empty port do not.
std::string checkPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return "bad port";
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return "bad port";
    value = value * 10 + unsigned(c - '0');
  }
  return value == 0 || value > 65535 ? "bad port" : "";
}

// Splits the part between scheme and path into host and port. "host:8080" gives host "host" and
// rest ":8080"; a bracketed host is cut after its bracket instead, as an IPv6 address has colons
// of its own.
std::string checkAuthority(std::string_view authority) {
  if (authority.empty()) return "no host";
  if (authority.find('@') != std::string_view::npos) return "user info is not allowed";
  std::string_view host = authority;
  std::string_view rest;
  if (host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos || close == 1) return "bad IPv6 host";
    for (char c : host.substr(1, close - 1)) {
      if (!isHexOrIpv6Char(c)) return "bad IPv6 host";
    }
    rest = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else {
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      rest = host.substr(colon);
      host = host.substr(0, colon);
    }
    if (host.empty()) return "no host";
    if (host.front() == '-' || host.front() == '.') return "bad host";
    for (char c : host) {
      if (!isHostChar(c)) return "bad host";
    }
  }
  if (rest.empty()) return "";
  // Only a bracketed host can fail here, when something other than a port follows the bracket;
  // otherwise rest begins at the colon.
  if (rest.front() != ':') return "bad host";
  return checkPort(rest.substr(1));
}

// For the log line: control and non-ASCII bytes shown as \xNN so a URL cannot forge log lines.
std::string printable(std::string_view url) {
  std::string out;
  for (std::size_t i = 0; i < url.size() && out.size() < kMaxLoggedLength; ++i) {
    const auto u = static_cast<unsigned char>(url[i]);
    if (u < 0x20 || u >= 0x7f || u == '"' || u == '\\') {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += char(u);
    }
  }
  if (out.size() >= kMaxLoggedLength) out += "...";
  return out;
}

}  // namespace

std::string urlRefusal(std::string_view url) {
  if (url.empty()) return "empty URL";
  if (url.size() > kMaxUrlLength) return "URL longer than 8192 bytes";
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u == ' ') return "contains a space";
    if (u < 0x20 || u == 0x7f) return "contains a control character";
    if (u > 0x7f) return "contains a non-ASCII byte";
  }
  std::size_t schemeLength = 0;
  if (startsWithNoCase(url, "https://")) {
    schemeLength = 8;
  } else if (startsWithNoCase(url, "http://")) {
    schemeLength = 7;
  } else {
    return "only http:// and https:// links are opened";
  }
  const std::string_view afterScheme = url.substr(schemeLength);
  // The authority ends at the first of these characters, so "host?x=1" is checked as "host"; with
  // none of them it is the whole remainder.
  return checkAuthority(afterScheme.substr(0, afterScheme.find_first_of("/?#")));
}

bool openUrl(std::string_view url) {
  const std::string refusal = urlRefusal(url);
  if (!refusal.empty()) {
    Log::warning("openUrl: refused \"" + printable(url) + "\": " + refusal);
    return false;
  }
  const std::string program(kUrlOpenerProgram);
  const std::vector<std::string> args{std::string(url)};
  const ProgramLauncher& launcher = launcherSlot();
  return launcher ? launcher(program, args) : spawnDetached(program, args);
}

ProgramLauncher setUrlLauncher(ProgramLauncher launcher) {
  ProgramLauncher previous = std::move(launcherSlot());
  launcherSlot() = std::move(launcher);
  return previous;
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& args) {
  // The pointers borrow from `program` and `args`, which outlive the spawn call. The two extra
  // slots are for the program name and the closing null.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The child must not inherit our quit handlers' masks or ignored signals.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Group 0 makes the child the leader of a new group, so a Ctrl-C at the terminal does not reach
  // it.
  posix_spawnattr_setpgroup(&attr, 0);
  // The three settings above take effect only when their flags are set.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = 0;
  // Returns the error number instead of setting errno, hence strerror(rc) below.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    Log::error("spawnDetached: cannot start " + program + ": " + std::strerror(rc));
    return false;
  }
  try {
    // An exited child stays a zombie until waited for; the thread does that without blocking the
    // caller. pid is copied because this function may return first.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
    // No thread to reap it: it stays a zombie until we exit, which is harmless for a rare call.
    waitpid(pid, nullptr, WNOHANG);
  }
  return true;
}

}  // namespace engine
