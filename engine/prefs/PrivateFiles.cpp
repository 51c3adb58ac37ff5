#include "engine/prefs/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine::private_files {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::string makeOne(const std::string& path) {
  if (::mkdir(path.c_str(), kFolderMode) == 0) {
    // mkdir's mode is masked by the umask; chmod is not.
    if (::chmod(path.c_str(), kFolderMode) != 0) return path + ": " + errnoText(errno);
    return {};
  }
  // Whatever mkdir says (EEXIST, or EROFS/EACCES on some systems), an existing folder is fine.
  const int error = errno;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? std::string() : path + ": exists and is not a folder";
  }
  return path + ": " + errnoText(error);
}

std::string modeText(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string otherOwner(const struct stat& st) {
  return "it belongs to another user (uid " + std::to_string(st.st_uid) + ", this process runs as uid " +
         std::to_string(::geteuid()) + ")";
}

}  // namespace

std::string makeFolders(const std::string& path) {
  if (path.empty()) return "no folder given";
  // Walk the prefixes ending before each '/', then the whole path; "/a//b/" needs no special case
  // because empty and repeated prefixes exist already.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (prefix.empty() || prefix.back() == '/') continue;
    if (std::string error = makeOne(prefix); !error.empty()) return error;
  }
  return makeOne(path);
}

std::string checkFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errnoText(errno);
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != ::geteuid()) return otherOwner(st);
  if (st.st_mode & S_IWOTH) return "other users can write to it (mode " + modeText(st.st_mode) + ")";
  if ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()) {
    return "the members of its group (gid " + std::to_string(st.st_gid) + ") can write to it (mode " +
           modeText(st.st_mode) + ")";
  }
  return {};
}

FileState ensureFile(const std::string& path, std::string& reason) {
  // O_NOFOLLOW: a link under the name is refused, never followed. O_NONBLOCK: a FIFO planted
  // under the name must not block the open; it is refused below. O_EXCL on creation: if a link
  // appears between the two opens, the create fails rather than follow it.
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  int fd = ::open(path.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, kFileMode);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      reason = errnoText(error);
      return FileState::Unavailable;
    }
    if (S_ISLNK(st.st_mode)) {
      reason = "it is a symbolic link";
      return FileState::Refused;
    }
    if (st.st_uid != ::geteuid()) {
      reason = otherOwner(st);
      return FileState::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
      reason = errnoText(error);
      return FileState::NotAFile;
    }
    // Our own file with a mode that locks us out: restoring 0600 is all it needs.
    if (error == EACCES && ::chmod(path.c_str(), kFileMode) == 0) fd = ::open(path.c_str(), kFlags);
    if (fd < 0) {
      reason = errnoText(error == EACCES ? errno : error);
      return FileState::Unavailable;
    }
  }
  FileState state = FileState::Ready;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = errnoText(errno);
    state = FileState::Unavailable;
  } else if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    state = FileState::NotAFile;
  } else if (st.st_uid != ::geteuid()) {
    // Not ours to restrict or to write: it stays as it is.
    reason = otherOwner(st);
    state = FileState::Refused;
  } else if ((st.st_mode & 07777) != kFileMode && ::fchmod(fd, kFileMode) != 0) {
    reason = "cannot set mode 0600: " + errnoText(errno);
    state = FileState::Unavailable;
  }
  ::close(fd);
  return state;
}

std::string checkCompanion(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return otherOwner(st);
  return {};
}

void restrictIfPresent(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 07777) != kFileMode) {
    ::chmod(path.c_str(), kFileMode);
  }
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

long long sizeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
}

std::string errnoText(int error) { return std::strerror(error); }

}  // namespace engine::private_files
