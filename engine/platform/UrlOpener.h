#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Starts `program` with `args` (argv[1..], each one element, no shell); true when it started.
using ProgramLauncher = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

/// Program that hands a link to the desktop's browser.
inline constexpr std::string_view kUrlOpenerProgram = "xdg-open";

/// Why `url` may not be opened, or "" when it may. Accepted: http:// or https:// (any case), a
/// host name or bracketed IPv6 address with an optional port, no user info, and only printable
/// ASCII without spaces (at most 8192 bytes).
std::string urlRefusal(std::string_view url);
inline bool isOpenableUrl(std::string_view url) { return urlRefusal(url).empty(); }

/// Opens `url` in the browser through the launcher: xdg-open with the URL as its single argument.
/// A refused URL logs one line and returns false without starting anything.
bool openUrl(std::string_view url);

/// Replaces the launcher used by openUrl (empty: the default, spawnDetached). Returns the previous
/// one (empty when it was the default).
ProgramLauncher setUrlLauncher(ProgramLauncher launcher);

/// posix_spawnp without a shell: stdin from /dev/null, default signal handling, its own process
/// group; a background thread reaps it. False (and one log line) when it could not be started.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace engine
