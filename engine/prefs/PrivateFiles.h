#pragma once

#include <string>

namespace engine::private_files {

/// `mkdir -p` for a folder that holds the player's data: every folder it creates gets mode 0700
/// whatever the umask; folders that exist keep their mode. Returns "" or the reason it failed.
std::string makeFolders(const std::string& path);

/// What ensureFile found.
enum class FileState {
  Ready,        ///< a regular file, readable and writable, mode 0600
  Unreadable,   ///< something is there but cannot be used as the file (move it aside)
  Unavailable,  ///< nothing there and it cannot be created (the folder is not writable)
};

/// Creates `path` if absent and makes it readable and writable by its owner only (0600, whatever
/// the umask; an existing file with a wider mode is tightened). `reason` gets the cause when the
/// result is not Ready.
FileState ensureFile(const std::string& path, std::string& reason);

/// Tightens an existing file to 0600; an absent file is fine.
void restrictIfPresent(const std::string& path);

/// Whether anything (file, folder, link) exists at `path`.
bool exists(const std::string& path);

/// Text of errno for log lines.
std::string errnoText(int error);

}  // namespace engine::private_files
