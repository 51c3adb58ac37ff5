// The store against a hostile or broken data folder: links planted in place of its files, a
// folder of another user or one that anybody can write to, a folder it may read but not write,
// a full disk. Each fault gives one error line, touches nothing outside the data folder, and
// loses no progress; a fault that goes away lets the waiting changes through.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "FaultyVfs.h"
#include "RawDatabase.h"
#include "TempFolder.h"
#include "Unprivileged.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Mode = SqlitePrefsStore::Mode;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Everything under `root` except what lies under `skip`: type, mode, owner, link target, bytes.
std::map<std::string, std::string> snapshot(const std::string& root, const std::string& skip) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (!skip.empty() && (path == skip || path.rfind(skip + "/", 0) == 0)) {
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    struct stat st {};
    ::lstat(path.c_str(), &st);
    std::string entry = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid);
    if (S_ISLNK(st.st_mode)) entry += " -> " + fs::read_symlink(it->path(), ec).string();
    if (S_ISREG(st.st_mode)) entry += " " + readBytes(path);
    out[path] = entry;
  }
  return out;
}

// A store file holding LEVEL1 = 7, closed cleanly (no -wal left).
void seedProgress(const std::string& folder) {
  LogCapture quiet;
  SqlitePrefsStore store(folder);
  store.setInt("LEVEL1", 7);
}

void chownAll(const std::string& path, uid_t uid) {
  ::lchown(path.c_str(), uid, uid);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    ::lchown(it->path().c_str(), uid, uid);
  }
}

enum class Disk { Fine, FullAtOpen, FillsDuringPlay };

struct StoreFault {
  const char* name;
  /// Builds the fault in the sandbox; the data folder is `data`, other files go to `outside`.
  std::function<void(const std::string& data, const std::string& outside)> setUp;
  bool unprivileged;  ///< the session runs as a normal user (root ignores file modes)
  Disk disk;
  Mode mode;          ///< where the session's values go
  const char* line;   ///< fragment of the one error line
  int level;          ///< LEVEL1 as the session reads it
  /// Takes the fault away, inside the session (empty: it stays; a refusal is never retried).
  std::function<void(const std::string& data)> repair;
};

const StoreFault kStoreFaults[] = {
    {"LinkToAFileOutside",
     [](const std::string& data, const std::string& outside) {
       test::writeFile(outside + "/precious.txt", "not a database");
       ::chmod((outside + "/precious.txt").c_str(), 0644);
       fs::create_symlink(outside + "/precious.txt", data + "/prefs.db");
     },
     false, Disk::Fine, Mode::Memory, "prefs.db: it is a symbolic link", 0, {}},
    {"DanglingLink",
     [](const std::string& data, const std::string& outside) {
       fs::create_symlink(outside + "/would-be-created.db", data + "/prefs.db");
     },
     false, Disk::Fine, Mode::Memory, "prefs.db: it is a symbolic link", 0, {}},
    {"LinkInPlaceOfTheLog",
     [](const std::string& data, const std::string& outside) {
       seedProgress(data);
       test::writeFile(outside + "/precious.txt", "not a log");
       fs::create_symlink(outside + "/precious.txt", data + "/prefs.db-wal");
     },
     false, Disk::Fine, Mode::Memory, "prefs.db-wal: it is a symbolic link", 0, {}},
    {"FolderOfAnotherUser",
     [](const std::string& data, const std::string&) {
       seedProgress(data);
       chownAll(data, test::kUnprivileged);
     },
     false, Disk::Fine, Mode::Memory, "belongs to another user (uid 65534", 0, {}},
    {"FolderAnybodyCanWrite",
     [](const std::string& data, const std::string&) {
       seedProgress(data);
       ::chmod(data.c_str(), 01777);
     },
     false, Disk::Fine, Mode::Memory, "other users can write to it (mode 1777)", 0, {}},
    {"ReadOnlyFolder",
     [](const std::string& data, const std::string&) {
       seedProgress(data);
       if (test::runningAsRoot()) chownAll(data, test::kUnprivileged);
       ::chmod(data.c_str(), 0500);
     },
     true, Disk::Fine, Mode::ReadOnly, "can be read but not written", 7,
     [](const std::string& data) { ::chmod(data.c_str(), 0700); }},
    {"DiskFullAtOpen", [](const std::string& data, const std::string&) { seedProgress(data); }, false,
     Disk::FullAtOpen, Mode::ReadOnly, "can be read but not written", 7, [](const std::string&) {}},
    {"DiskFillsDuringPlay", [](const std::string& data, const std::string&) { seedProgress(data); }, false,
     Disk::FillsDuringPlay, Mode::Writable, "database or disk is full", 7, [](const std::string&) {}},
};

void PrintTo(const StoreFault& c, std::ostream* os) { *os << c.name; }

class StoreFaults : public testing::TestWithParam<StoreFault> {};

// The session: open, read, play two changes, (repair), play one more. Runs in a child process
// when it must run unprivileged, so it reports with text instead of assertions.
std::string playSession(const StoreFault& c, const std::string& data) {
  std::string failures;
  const auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
  };
  test::FaultyVfs::full(c.disk == Disk::FullAtOpen);
  LogCapture log;
  SqlitePrefsOptions options;
  options.retryInterval = std::chrono::milliseconds(0);
  options.vfs = test::FaultyVfs::install();
  {
    SqlitePrefsStore store(data, options);
    if (c.disk == Disk::FillsDuringPlay) test::FaultyVfs::full(true);
    check(store.mode() == c.mode, "mode " + std::to_string(static_cast<int>(store.mode())));
    check(store.getInt("LEVEL1") == c.level, "LEVEL1 read as " + std::to_string(store.getInt("LEVEL1")));
    check(!store.setInt("LEVEL1", 8), "the change of LEVEL1 reported as written");
    check(!store.setInt("coins", 3), "the change of coins reported as written");
    check(store.getInt("LEVEL1") == 8 && store.getInt("coins") == 3, "the session does not see its changes");
    const size_t errors = log.count(LogLevel::Error);
    check(errors == 1, std::to_string(errors) + " error lines");
    check(log.contains(c.line), std::string("no line with '") + c.line + "'");
    for (const LogCapture::Line& l : log.lines()) {
      if (l.level == LogLevel::Error) check(l.text.find(data) != std::string::npos, "the line names no path: " + l.text);
    }
    if (c.repair) {
      c.repair(data);
      test::FaultyVfs::full(false);
      check(store.setInt("after", 1), "no write once the fault is gone");
      check(!store.hasUnsavedChanges(), "changes still waiting once the fault is gone");
      check(store.mode() == Mode::Writable, "not writable once the fault is gone");
      check(log.count(LogLevel::Error) == 1, "more error lines after the repair");
    }
  }
  test::FaultyVfs::full(false);
  return failures;
}

TEST_P(StoreFaults, OneLineNothingOutsideTouchedProgressKept) {
  const StoreFault& c = GetParam();
  test::TempFolder sandbox;
  ::chmod(sandbox.path().c_str(), 0755);  // an unprivileged session must reach its folder
  const std::string data = sandbox.file("data");
  const std::string outside = sandbox.file("outside");
  fs::create_directory(data);
  ::chmod(data.c_str(), 0700);
  fs::create_directory(outside);
  std::string dataDir = data;
  if (std::string(c.name) == "FolderOfAnotherUser" && !test::runningAsRoot()) {
    // Only root can give a folder away; any folder of root's serves as another user's then.
    dataDir = "/";
  } else {
    c.setUp(data, outside);
  }
  const auto outsideBefore = snapshot(sandbox.path(), data);
  const auto dataBefore = snapshot(data, "");

  const std::string failures =
      c.unprivileged ? test::runUnprivileged([&] { return playSession(c, dataDir); }) : playSession(c, dataDir);
  EXPECT_EQ(failures, "");

  EXPECT_EQ(snapshot(sandbox.path(), data), outsideBefore) << "something outside the data folder changed";
  for (const auto& entry : fs::directory_iterator(data)) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << "moved aside: " << entry.path();
  }
  if (!c.repair) {
    // A refusal leaves the folder exactly as it was, and with it whatever progress it holds.
    EXPECT_EQ(snapshot(data, ""), dataBefore);
    return;
  }
  // The progress that was there, then everything the session played once the fault was gone.
  test::RawDatabase raw("file:" + data + "/prefs.db?immutable=1");
  EXPECT_EQ(raw.queryInt("SELECT value FROM prefs WHERE key = 'LEVEL1'"), 8);
  EXPECT_EQ(raw.queryInt("SELECT value FROM prefs WHERE key = 'coins'"), 3);
  EXPECT_EQ(raw.queryInt("SELECT value FROM prefs WHERE key = 'after'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Folders, StoreFaults, testing::ValuesIn(kStoreFaults),
                         [](const testing::TestParamInfo<StoreFault>& p) { return std::string(p.param.name); });

TEST(StoreFaultsWithoutRepair, AReadOnlyStoreKeepsItsProgressAndItsFilesAsTheyAre) {
  // Nobody makes the folder writable again: the session still plays from the stored level, and
  // the file is exactly what it was.
  test::TempFolder sandbox;
  ::chmod(sandbox.path().c_str(), 0755);
  const std::string data = sandbox.file("data");
  fs::create_directory(data);
  seedProgress(data);
  if (test::runningAsRoot()) chownAll(data, test::kUnprivileged);
  ::chmod(data.c_str(), 0500);
  const auto before = snapshot(data, "");
  const std::string failures = test::runUnprivileged([&] {
    LogCapture log;
    std::string out;
    {
      SqlitePrefsStore store(data);
      if (store.getInt("LEVEL1") != 7) out += "LEVEL1 not read\n";
      store.setInt("LEVEL1", 8);
      if (store.save()) out += "save() reported success\n";
      if (!store.hasUnsavedChanges()) out += "the change is not waiting\n";
    }
    if (log.count(LogLevel::Error) != 1) out += std::to_string(log.count(LogLevel::Error)) + " error lines\n";
    return out;
  });
  EXPECT_EQ(failures, "");
  EXPECT_EQ(snapshot(data, ""), before);
}

}  // namespace
}  // namespace engine
