#pragma once

#include <string>

namespace engine::private_files {

/// `mkdir -p` for a folder that holds the player's data: every folder it creates gets mode 0700
/// whatever the umask; folders that exist keep their mode. Returns "" or the reason it failed.
std::string makeFolders(const std::string& path);

/// "" when `folder` may hold the player's data: a folder (or a link to one) that belongs to this
/// user and that no other user can write to (no write bit for others, nor for a group other than
/// the user's own). Otherwise the reason, for a log line: another user could plant or swap files
/// in it, or it is not ours to use.
std::string checkFolder(const std::string& folder);

/// What ensureFile found.
enum class FileState {
  Ready,        ///< a regular file of this user, readable and writable, mode 0600
  Refused,      ///< a symbolic link, or a file of another user: left exactly as it is, not used
  NotAFile,     ///< something else has the name (a folder, a FIFO): not a store, may be moved aside
  Unavailable,  ///< it cannot be opened or created for writing now (read-only folder or disk, no space)
};

/// Opens `path` without following a symbolic link, creating it if absent, and makes it readable
/// and writable by its owner only (0600, whatever the umask; an existing file of ours with
/// another mode is set to 0600). A link is never followed, so its target is neither created nor
/// changed. `reason` gets the cause when the result is not Ready.
FileState ensureFile(const std::string& path, std::string& reason);

/// "" when nothing is at `path` or it is a regular file, else why it must not be used (a
/// symbolic link, ...): for the files that live beside the store's file.
std::string checkCompanion(const std::string& path);

/// Tightens an existing regular file of ours to 0600; an absent file is fine; links are left alone.
void restrictIfPresent(const std::string& path);

/// Whether anything (file, folder, link) exists at `path`.
bool exists(const std::string& path);

/// Size of a regular file at `path`, 0 when there is none.
long long sizeOf(const std::string& path);

/// Text of errno for log lines.
std::string errnoText(int error);

}  // namespace engine::private_files
