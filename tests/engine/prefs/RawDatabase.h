#pragma once

#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

namespace engine::test {

/// A direct SQLite connection, for building odd files and looking inside the store's file.
class RawDatabase {
 public:
  /// `path` may be a "file:" URI (e.g. with ?immutable=1 to look without touching anything).
  explicit RawDatabase(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
  }
  ~RawDatabase() { sqlite3_close(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  /// Runs SQL; returns the SQLite result code.
  int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

  /// The first column of the first row as an int, or -1 on any error.
  long long queryInt(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    long long out = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      out = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace engine::test
