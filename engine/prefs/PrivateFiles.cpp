#include "engine/prefs/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

FileState ensureFile(const std::string& path, std::string& reason) {
  // O_NONBLOCK: a FIFO planted under the name must not block the open; it is refused below.
  constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(path.c_str(), kFlags, kFileMode);
  if (fd < 0 && errno == EACCES && exists(path)) {
    // Our own file with a mode that locks us out: restoring 0600 is all it needs.
    if (::chmod(path.c_str(), kFileMode) == 0) fd = ::open(path.c_str(), kFlags, kFileMode);
  }
  if (fd < 0) {
    const int error = errno;
    reason = errnoText(error);
    return exists(path) ? FileState::Unreadable : FileState::Unavailable;
  }
  FileState state = FileState::Ready;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = errnoText(errno);
    state = FileState::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    state = FileState::Unreadable;
  } else if ((st.st_mode & 07777) != kFileMode && ::fchmod(fd, kFileMode) != 0) {
    // Not ours to restrict (another owner): it cannot be kept private, so it is not used.
    reason = "cannot set mode 0600: " + errnoText(errno);
    state = FileState::Unreadable;
  }
  ::close(fd);
  return state;
}

void restrictIfPresent(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != kFileMode) {
    ::chmod(path.c_str(), kFileMode);
  }
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string errnoText(int error) { return std::strerror(error); }

}  // namespace engine::private_files
