/*
 * Wraps an SQLite connection and a prepared statement as move-only owners of their raw handles. A
 * connection is opened first and a statement prepared on its handle; then parameters are bound,
 * the statement is stepped, the current row's columns are read, and a reset readies it for another
 * run. Failures are reported as SQLite result codes. Binding or stepping without a statement gives
 * SQLITE_MISUSE, but the column readers make no such check, so they belong after a step that
 * returned SQLITE_ROW.
 */
#include "engine/prefs/Sqlite.h"

#include <climits>
#include <utility>

namespace engine {

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
  if (this != &other) {
    // Overwriting db_ without this would leak the connection held so far; the self-assignment test
    // keeps it from closing the one being moved.
    close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

int SqliteDatabase::open(const std::string& path, int flags, const char* vfs) {
  close();
  return sqlite3_open_v2(path.c_str(), &db_, flags, vfs && *vfs ? vfs : nullptr);
}

bool SqliteDatabase::openWal(const std::string& path, int flags, int busyTimeoutMs, const char* schema,
                             std::string& why) {
  if (open(path, flags) != SQLITE_OK) {
    // Copied before close(), because the message text belongs to the connection.
    why = db_ ? sqlite3_errmsg(db_) : "cannot open";
    close();
    return false;
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  int rc = exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", &why);
  if (rc == SQLITE_OK) rc = exec(schema, &why);
  if (rc != SQLITE_OK) {
    close();
    return false;
  }
  return true;
}

void SqliteDatabase::close() {
  // close_v2: a statement still open keeps the connection until it is finalised.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SqliteDatabase::exec(const char* sql, std::string* why) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, why ? &message : nullptr);
  // SQLite may fail without supplying a message; the general text for the code stands in then.
  if (rc != SQLITE_OK && why) *why = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return rc;
}

namespace {

// Runs a query without parameters and hands its first row to `read`.
template <class Read>
int queryFirstRow(sqlite3* db, const char* sql, Read read) {
  SqliteStatement query(db, sql);
  if (!query) return query.status();
  const int rc = query.step();
  // Without a row this passes on SQLITE_DONE, and the caller's output keeps its old value.
  if (rc != SQLITE_ROW) return rc;
  // The reader has to copy what it needs, since the statement is finalised on return and its text
  // views end with it.
  read(query);
  return SQLITE_OK;
}

}  // namespace

int SqliteDatabase::queryInt(const char* sql, int64_t& out) {
  return queryFirstRow(db_, sql, [&](const SqliteStatement& row) { out = row.int64(0); });
}

int SqliteDatabase::queryText(const char* sql, std::string& out) {
  return queryFirstRow(db_, sql, [&](const SqliteStatement& row) { out = row.text(0); });
}

const char* SqliteDatabase::errorMessage() const { return sqlite3_errmsg(db_); }
int SqliteDatabase::changes() const { return db_ ? sqlite3_changes(db_) : 0; }
int64_t SqliteDatabase::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), status_(std::exchange(other.status_, SQLITE_MISUSE)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    finalize();
    stmt_ = std::exchange(other.stmt_, nullptr);
    status_ = std::exchange(other.status_, SQLITE_MISUSE);
  }
  return *this;
}

int SqliteStatement::prepare(sqlite3* db, const char* sql, unsigned flags) {
  finalize();
  status_ = db ? sqlite3_prepare_v3(db, sql, -1, flags, &stmt_, nullptr) : SQLITE_MISUSE;
  // finalize() leaves status_ alone, so the error code survives for status().
  if (status_ != SQLITE_OK) finalize();
  // SQL that is only a comment or blank compiles to nothing.
  if (status_ == SQLITE_OK && !stmt_) status_ = SQLITE_MISUSE;
  return status_;
}

void SqliteStatement::finalize() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

int SqliteStatement::bind(int index, int value) { return stmt_ ? sqlite3_bind_int(stmt_, index, value) : SQLITE_MISUSE; }

int SqliteStatement::bind(int index, int64_t value) {
  return stmt_ ? sqlite3_bind_int64(stmt_, index, value) : SQLITE_MISUSE;
}

int SqliteStatement::bind(int index, double value) {
  return stmt_ ? sqlite3_bind_double(stmt_, index, value) : SQLITE_MISUSE;
}

int SqliteStatement::bindNull(int index) { return stmt_ ? sqlite3_bind_null(stmt_, index) : SQLITE_MISUSE; }

int SqliteStatement::bind(int index, std::string_view text) {
  if (!stmt_) return SQLITE_MISUSE;
  // SQLite takes the length as an int: 2147483648 bytes would turn negative in the cast, and a
  // negative length means reading up to a NUL.
  if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
  // A null pointer would make SQLite bind NULL instead of empty text.
  return sqlite3_bind_text(stmt_, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

int SqliteStatement::bindBlob(int index, std::string_view bytes) {
  if (!stmt_) return SQLITE_MISUSE;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
  return sqlite3_bind_blob(stmt_, index, bytes.data() ? bytes.data() : "", static_cast<int>(bytes.size()),
                           SQLITE_TRANSIENT);
}

int SqliteStatement::step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

void SqliteStatement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the bindings, so without this a parameter not bound again would carry its
  // value into the next run.
  sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::type(int column) const { return sqlite3_column_type(stmt_, column); }
int64_t SqliteStatement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqliteStatement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view SqliteStatement::textView(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The byte count is asked for after the text, since fetching the text may convert the column: an
  // integer 42 becomes "42" with length 2.
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

std::string SqliteStatement::blob(int column) const {
  const void* bytes = sqlite3_column_blob(stmt_, column);
  // SQLite also returns a null pointer for a blob of no bytes, so that and NULL both give an empty
  // string; type() tells them apart.
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
               : std::string();
}

}  // namespace engine
