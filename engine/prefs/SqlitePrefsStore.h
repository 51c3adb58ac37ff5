#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engine/prefs/PrefsMap.h"
#include "engine/prefs/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Settings of a SqlitePrefsStore.
struct SqlitePrefsOptions {
  /// Wall clock for the name a corrupt file is moved to; empty means the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
  /// How long a write waits for another connection's write lock on the file before it is
  /// reported as failed (readers never block writes in WAL mode).
  int busyTimeoutMs = 250;
};

/// The store on the device: `<dataDir>/prefs.db`, an SQLite database in WAL mode.
///
/// Every mutation is its own committed transaction, so a value survives a kill of the process as
/// soon as its setter returns. Reads are served from an in-memory copy of the table that is loaded
/// at open and updated after each write; this process is the file's only writer (one store per
/// app), which is what keeps the copy equal to the file.
///
/// Opening never fails: a corrupt, unreadable or foreign file is moved aside to
/// `prefs.db.corrupt-<UTC time>` and a fresh store is started; a folder that cannot be written
/// leaves the store in memory for the session (persistent() is false). Each logs one error line.
class SqlitePrefsStore final : public PrefsStore {
 public:
  /// Name of the database file inside the data folder.
  static constexpr const char* kFileName = "prefs.db";

  /// Opens or creates the store under `dataDir`, creating the folder (mode 0700) if needed.
  explicit SqlitePrefsStore(std::string dataDir, SqlitePrefsOptions options = {});
  ~SqlitePrefsStore() override;
  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

  bool deleteKey(std::string_view key) override;
  bool deleteAll() override;
  /// Checkpoints the write-ahead log into the database file with fsync, so the values also
  /// survive a power cut, not only a crash.
  bool save() override;
  std::vector<PrefsEntry> entries() const override;

  /// Whether values reach the device (false: the session runs on an in-memory fallback).
  bool persistent() const { return db_ != nullptr; }
  /// Full path of the database file.
  const std::string& path() const { return path_; }

 protected:
  const PrefsValue* find(std::string_view key) const override;
  bool put(std::string_view key, PrefsValue value) override;

 private:
  struct OpenResult;

  OpenResult openDatabase();
  OpenResult checkSchema(bool& fresh);
  OpenResult loadValues();
  void closeDatabase();
  std::string moveAside(std::string& reason);
  OpenResult failure(int rc) const;
  bool execute(sqlite3_stmt* statement, int bindResult, std::string_view action, const std::string_view* key);
  std::string lastError() const;

  std::string path_;
  SqlitePrefsOptions options_;
  PrefsMap values_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace engine
