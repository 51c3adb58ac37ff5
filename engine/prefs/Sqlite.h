#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace engine {

/// One SQLite connection, closed when it goes. Results are SQLite's own codes (SQLITE_OK, ...).
/// Knows nothing of the engine, so a program outside the game (the development backend) uses it too.
class SqliteDatabase {
 public:
  SqliteDatabase() = default;
  ~SqliteDatabase() { close(); }
  SqliteDatabase(SqliteDatabase&& other) noexcept;
  SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  /// sqlite3_open_v2 with `flags` and the VFS named `vfs` (null or "": the default one). Whatever
  /// was open before is closed first. On failure the handle stays (when SQLite made one) so that
  /// errorMessage() says why; close() frees it.
  int open(const std::string& path, int flags, const char* vfs = nullptr);
  /// Opens `path` with `flags`, lets a write wait up to `busyTimeoutMs` for another connection's
  /// lock, turns on WAL with synchronous=NORMAL and runs `schema`. False, closed, with `why`, when
  /// any of it fails.
  bool openWal(const std::string& path, int flags, int busyTimeoutMs, const char* schema, std::string& why);
  /// Closes the connection (statements still open on it keep it until they are finalised).
  void close();

  /// Runs SQL without parameters (schema, pragmas, BEGIN/COMMIT). On failure `why`, when given,
  /// gets SQLite's message.
  int exec(const char* sql, std::string* why = nullptr);
  /// The first column of the first row of a query without parameters, into `out`: SQLITE_OK, or
  /// the error code (SQLITE_DONE when there was no row).
  int queryInt(const char* sql, int64_t& out);
  int queryText(const char* sql, std::string& out);

  /// The message of the last failure on this connection ("out of memory" when there is none).
  const char* errorMessage() const;
  /// Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const;
  int64_t lastInsertRowId() const;

  sqlite3* handle() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;
};

/// One prepared statement, finalised when it goes. Values always reach the SQL as bound
/// parameters (?1, ?2, ...), never inside its text; text and blobs are copied when bound, so the
/// caller's buffer may go at once. Results are SQLite's own codes.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  /// Prepares `sql` on `db` (sqlite3_prepare_v3 with `flags`, e.g. SQLITE_PREPARE_PERSISTENT);
  /// status() says whether it worked. A null `db` prepares nothing (status SQLITE_MISUSE).
  SqliteStatement(sqlite3* db, const char* sql, unsigned flags = 0) { prepare(db, sql, flags); }
  ~SqliteStatement() { finalize(); }
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  /// Finalises any statement held, then prepares `sql`; the result is also kept in status().
  int prepare(sqlite3* db, const char* sql, unsigned flags = 0);
  void finalize();
  int status() const { return status_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  // Parameters count from 1. Without a statement each returns SQLITE_MISUSE.
  int bind(int index, int value);
  int bind(int index, int64_t value);
  int bind(int index, double value);
  int bindNull(int index);
  /// Text, never NULL: an empty view (whose data may be null) binds "".
  int bind(int index, std::string_view text);
  /// Bytes as a blob, never NULL: an empty view binds a blob of no bytes.
  int bindBlob(int index, std::string_view bytes);

  /// SQLITE_ROW, SQLITE_DONE or an error; SQLITE_MISUSE without a statement.
  int step();
  /// Ready to run again: the statement reset and its parameters cleared.
  void reset();

  // Columns of the current row, counted from 0.
  int type(int column) const;
  int64_t int64(int column) const;
  double real(int column) const;
  /// The column as text; "" for NULL. Valid until the next step, reset or finalize.
  std::string_view textView(int column) const;
  std::string text(int column) const { return std::string(textView(column)); }
  /// The column's bytes as they are stored (a blob, or text without conversion); "" for NULL.
  std::string blob(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int status_ = SQLITE_MISUSE;  ///< until prepared
};

}  // namespace engine
