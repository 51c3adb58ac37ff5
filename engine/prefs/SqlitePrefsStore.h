#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "engine/prefs/PrefsMap.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/Sqlite.h"

namespace engine {

/// Settings of a SqlitePrefsStore.
struct SqlitePrefsOptions {
  /// Wall clock for the name a corrupt file is moved to; empty means the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
  /// How long a write waits for another connection's write lock on the file before it is
  /// reported as failed (readers never block writes in WAL mode).
  int busyTimeoutMs = 250;
  /// After a write fails, the next attempt waits at least this long (changes made meanwhile
  /// stay in memory and go with it). save() always tries.
  std::chrono::milliseconds retryInterval{1000};
  /// SQLite VFS to open the file with; empty: the default one (tests pass one that fails on demand).
  std::string vfs;
};

/// The store on the device: `<dataDir>/prefs.db`, an SQLite database in WAL mode.
///
/// Every mutation is its own committed transaction, so a value survives a kill of the process as
/// soon as its setter returns. Reads are served from an in-memory copy of the table that is loaded
/// at open and updated after each write; this process is the file's only writer (one store per
/// app), which is what keeps the copy equal to the file.
///
/// Opening never fails and never touches anything outside the data folder:
/// - a data folder of another user, or one that other users can write to, is refused; so is a
///   symbolic link in place of the file (or of its -wal, -shm or -journal), which is never
///   followed: the session runs on values in memory (mode() is Memory);
/// - a file that can be read but not written (a read-only folder, disk or file, a full disk) is
///   read: its values are there for the session (mode() is ReadOnly); changes stay in memory and
///   are written as soon as the file can be written again;
/// - a corrupt or foreign file is moved aside to `prefs.db.corrupt-<UTC time>` and a fresh store
///   is started.
/// Each case logs one error line. A write that fails (a full disk, a lock held elsewhere) is
/// reported once; the change stays in memory and goes to the file with the next write that works.
class SqlitePrefsStore final : public PrefsStore {
 public:
  /// Name of the database file inside the data folder.
  static constexpr const char* kFileName = "prefs.db";
  /// Longest key and longest string value the store keeps; longer ones are not written (and
  /// rows with longer ones are not loaded), so a hand-edited file cannot exhaust memory.
  static constexpr size_t kMaxKeyBytes = 4096;
  static constexpr size_t kMaxStringBytes = 1u << 20;
  /// Rows loaded at most; the rest of a larger file is ignored (with a warning).
  static constexpr size_t kMaxRows = 100000;

  /// Where the values of a session go.
  enum class Mode {
    Writable,  ///< to the file, with each change
    ReadOnly,  ///< read from the file; changes wait in memory until it can be written
    Memory,    ///< nowhere: the file could not be used at all
  };

  /// Opens or creates the store under `dataDir`, creating the folder (mode 0700) if needed.
  explicit SqlitePrefsStore(std::string dataDir, SqlitePrefsOptions options = {});
  ~SqlitePrefsStore() override;
  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

  bool deleteKey(std::string_view key) override;
  bool deleteAll() override;
  /// Writes changes still waiting in memory, then checkpoints the write-ahead log into the
  /// database file with fsync, so the values also survive a power cut, not only a crash.
  bool save() override;
  std::vector<PrefsEntry> entries() const override;
  void reserveNewKeys(size_t count) override;

  Mode mode() const { return mode_; }
  /// Whether values reach the device now.
  bool persistent() const { return mode_ == Mode::Writable; }
  /// Whether changes are waiting in memory for the file to become writable.
  bool hasUnsavedChanges() const { return !pending_.empty() || pendingDeleteAll_; }
  /// Full path of the database file.
  const std::string& path() const { return path_; }

 protected:
  const PrefsValue* find(std::string_view key) const override;
  bool put(std::string_view key, PrefsValue value) override;

 private:
  struct OpenResult;
  /// One SQLite connection with the statements the store runs on it.
  struct Connection {
    SqliteDatabase db;
    SqliteStatement upsert;
    SqliteStatement remove;
    SqliteStatement removeAll;
  };

  OpenResult openDatabase();
  OpenResult openReadOnly();
  OpenResult checkSchema(bool& fresh);
  OpenResult loadValues();
  void closeDatabase();
  static void closeConnection(Connection& c);
  std::string moveAside(std::string& reason);
  OpenResult failure(int rc) const;
  std::string lastError() const;
  std::string refusal() const;

  /// Records that `key` differs from the file, and tries to write every pending change.
  bool changed(std::string_view key);
  bool writePending(bool force);
  bool writeTransaction(std::string& what, std::string& cause);
  bool reopenWritable();
  bool retryDue() const;

  std::string path_;
  SqlitePrefsOptions options_;
  PrefsMap values_;
  prefs_map::SpareNodes spare_;
  Connection c_;
  Mode mode_ = Mode::Memory;
  /// Keys whose value in memory is not in the file yet, each once, in the order they changed. The
  /// slots keep their text's room when cleared, so a write of a key seen before allocates nothing.
  class PendingKeys {
   public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    void clear() { count_ = 0; }
    void add(std::string_view key) {
      for (size_t i = 0; i < count_; ++i) {
        if (slots_[i] == key) return;
      }
      if (count_ == slots_.size()) slots_.emplace_back();
      slots_[count_++].assign(key);
    }
    const std::string* begin() const { return slots_.data(); }
    const std::string* end() const { return slots_.data() + count_; }

   private:
    std::vector<std::string> slots_;
    size_t count_ = 0;
  };
  PendingKeys pending_;
  bool pendingDeleteAll_ = false;
  bool failureReported_ = false;
  std::chrono::steady_clock::time_point lastFailure_{};
};

}  // namespace engine
