#include "engine/prefs/SqlitePrefsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/PrivateFiles.h"

namespace engine {

namespace {

// Marks a database as this store's ("SNPD"), so a foreign SQLite file is told apart from ours.
constexpr int kApplicationId = 0x534E5044;
constexpr int kSchemaVersion = 1;

std::string createSchemaSql() {
  return "BEGIN IMMEDIATE;"
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
         "PRAGMA application_id = " + std::to_string(kApplicationId) + ";"
         "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";"
         "COMMIT;";
}

// The value column has no declared type, so SQLite keeps each value with the storage class it was
// bound with: INTEGER for ints, REAL for floats (NULL for NaN, which SQLite cannot hold), TEXT.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";

// A key is outside input: log lines show at most a short, printable form of it.
std::string printable(std::string_view key) {
  constexpr size_t kMaxShown = 64;
  std::string out = "'";
  for (size_t i = 0; i < key.size() && i < kMaxShown; ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (key.size() > kMaxShown) out += "...";
  return out + "'";
}

int bindValue(SqliteStatement& statement, const PrefsValue& value) {
  int rc = statement.bind(2, static_cast<int>(kindOf(value)));
  if (rc != SQLITE_OK) return rc;
  if (const int* i = std::get_if<int>(&value)) return statement.bind(3, *i);
  if (const std::int64_t* l = std::get_if<std::int64_t>(&value)) return statement.bind(3, *l);
  if (const float* f = std::get_if<float>(&value)) {
    return std::isnan(*f) ? statement.bindNull(3) : statement.bind(3, static_cast<double>(*f));
  }
  return statement.bind(3, std::string_view(std::get<std::string>(value)));
}

// Reads the value column of a row of the given kind; false when the row does not hold that kind
// (a file edited by hand).
bool readValue(const SqliteStatement& statement, sqlite3_int64 kind, PrefsValue& out) {
  const int type = statement.type(2);
  switch (kind) {
    case static_cast<sqlite3_int64>(PrefsKind::Int): {
      if (type != SQLITE_INTEGER) return false;
      const std::int64_t v = statement.int64(2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
      out = static_cast<int>(v);
      return true;
    }
    case static_cast<sqlite3_int64>(PrefsKind::Long):
      if (type != SQLITE_INTEGER) return false;
      out = statement.int64(2);
      return true;
    case static_cast<sqlite3_int64>(PrefsKind::Float):
      if (type == SQLITE_NULL) {
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
      }
      if (type != SQLITE_FLOAT) return false;
      out = static_cast<float>(statement.real(2));
      return true;
    case static_cast<sqlite3_int64>(PrefsKind::String): {
      if (type != SQLITE_TEXT) return false;
      const std::string_view text = statement.textView(2);
      if (text.size() > SqlitePrefsStore::kMaxStringBytes) return false;
      out = std::string(text);
      return true;
    }
    default:
      return false;
  }
}

// "" when the file is empty (a store not yet written) or starts with the SQLite header.
std::string headerProblem(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its NUL
  char header[sizeof kMagic] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return private_files::errnoText(errno);
  const ssize_t n = ::read(fd, header, sizeof header);
  ::close(fd);
  if (n == 0) return {};
  if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    return "not an SQLite database";
  }
  return {};
}

std::string timestamp(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// Damaged: the file is there but is not a usable store; it is moved aside and replaced.
// Refused: the file is not ours to use (a link, another user's file); it is left exactly as it is.
// Unavailable: the store cannot be written now (read-only folder or disk, no space, locked, I/O
// error); the file is left alone, since it may be perfectly good, and is read if it can be.
enum class OpenStatus { Ok, Damaged, Refused, Unavailable };

bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The path as the file name of an SQLite URI: '%', '?' and '#' (and anything unusual) escaped.
std::string uriFileName(const std::string& path) {
  std::string out = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

}  // namespace

struct SqlitePrefsStore::OpenResult {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
};

SqlitePrefsStore::SqlitePrefsStore(std::string dataDir, SqlitePrefsOptions options)
    : options_(std::move(options)) {
  while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
  path_ = (dataDir == "/" ? std::string() : dataDir) + "/" + kFileName;
  if (!options_.clock) options_.clock = [] { return std::chrono::system_clock::now(); };
  const std::string inMemory = "; values of this session stay in memory";

  if (std::string error = private_files::makeFolders(dataDir); !error.empty()) {
    Log::error("prefs: cannot create the data folder (" + error + ")" + inMemory);
    return;
  }
  // Before anything in the folder is opened: another user could plant or swap files in it.
  if (std::string reason = private_files::checkFolder(dataDir); !reason.empty()) {
    Log::error("prefs: refusing the data folder " + dataDir + ": " + reason + inMemory);
    return;
  }
  if (std::string reason = refusal(); !reason.empty()) {
    Log::error("prefs: refusing " + reason + "; it is left as it is" + inMemory);
    return;
  }
  OpenResult result = openDatabase();
  if (result.status == OpenStatus::Damaged) {
    closeDatabase();
    std::string moveError;
    const std::string aside = moveAside(moveError);
    if (aside.empty()) {
      Log::error("prefs: " + path_ + " is unusable (" + result.reason + ") and cannot be moved aside (" +
                 moveError + ")" + inMemory);
      return;
    }
    Log::error("prefs: " + path_ + " is unusable (" + result.reason + "); moved it to " + aside +
               " and started a fresh store");
    result = openDatabase();
  }
  if (result.status == OpenStatus::Refused) {
    closeDatabase();
    Log::error("prefs: refusing " + path_ + ": " + result.reason + "; it is left as it is" + inMemory);
    return;
  }
  if (result.status == OpenStatus::Unavailable) {
    closeDatabase();
    const OpenResult readOnly = openReadOnly();
    if (readOnly.status == OpenStatus::Ok) {
      mode_ = Mode::ReadOnly;
      Log::error("prefs: " + path_ + " can be read but not written (" + result.reason + "); its " +
                 std::to_string(values_.size()) +
                 " values are used, and changes stay in memory until it can be written");
      return;
    }
    closeDatabase();
    Log::error("prefs: cannot open " + path_ + " (" + result.reason + ")" + inMemory);
    return;
  }
  if (result.status != OpenStatus::Ok) {
    closeDatabase();
    Log::error("prefs: cannot open " + path_ + " (" + result.reason + ")" + inMemory);
    return;
  }
  mode_ = Mode::Writable;
  Log::info("prefs: opened " + path_ + " (" + std::to_string(values_.size()) + " values)");
}

SqlitePrefsStore::~SqlitePrefsStore() { closeDatabase(); }

std::string SqlitePrefsStore::refusal() const {
  if (std::string reason = private_files::checkCompanion(path_); !reason.empty()) {
    // Only a link is refused here; anything else under the file's own name is ensureFile's matter.
    if (reason == "it is a symbolic link") return path_ + ": " + reason;
  }
  for (const char* suffix : kCompanions) {
    if (std::string reason = private_files::checkCompanion(path_ + suffix); !reason.empty()) {
      return path_ + suffix + ": " + reason;
    }
  }
  return {};
}

SqlitePrefsStore::OpenResult SqlitePrefsStore::openDatabase() {
  std::string reason;
  switch (private_files::ensureFile(path_, reason)) {
    case private_files::FileState::Ready: break;
    case private_files::FileState::NotAFile: return {OpenStatus::Damaged, reason};
    case private_files::FileState::Refused: return {OpenStatus::Refused, reason};
    case private_files::FileState::Unavailable: return {OpenStatus::Unavailable, reason};
  }
  // Decided before SQLite sees the file: given garbage, SQLite may already reset the -wal that
  // belongs to it, and that log should be moved aside intact.
  if (reason = headerProblem(path_); !reason.empty()) return {OpenStatus::Damaged, reason};
  // SQLite gives new -wal/-shm files the database's mode; older ones are tightened here.
  private_files::restrictIfPresent(path_ + "-wal");
  private_files::restrictIfPresent(path_ + "-shm");

  // No SQLITE_OPEN_CREATE: the file was just made with mode 0600; if it vanished, that is an
  // error. NOFOLLOW: should a link replace the file after the checks, SQLite refuses it too.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (c_.db.open(path_, flags, options_.vfs.c_str()) != SQLITE_OK) return {OpenStatus::Unavailable, lastError()};
  sqlite3_extended_result_codes(c_.db.handle(), 1);
  sqlite3_busy_timeout(c_.db.handle(), options_.busyTimeoutMs);

  // Only reads until the file is known to be ours: a foreign database is moved aside unchanged.
  bool fresh = false;
  if (OpenResult checked = checkSchema(fresh); checked.status != OpenStatus::Ok) return checked;

  // Durability: in WAL mode a commit appends its frames to the -wal file with write() before
  // sqlite3_step returns. The kernel owns those bytes from then on, so killing the process cannot
  // lose them, and the next open replays the log. synchronous=NORMAL only skips the fsync per
  // commit, which matters for a power cut, not for a crash; save() checkpoints with fsync for that.
  std::string journalMode;
  int rc = c_.db.queryText("PRAGMA journal_mode=WAL", journalMode);
  if (rc != SQLITE_OK) return failure(rc);
  if (journalMode != "wal") {
    Log::warning("prefs: " + path_ + " cannot use WAL mode (journal mode '" + journalMode +
                 "'); each write is still its own transaction");
  }
  rc = c_.db.exec("PRAGMA synchronous=NORMAL");
  if (rc != SQLITE_OK) return failure(rc);

  if (fresh) {
    rc = c_.db.exec(createSchemaSql().c_str());
    if (rc != SQLITE_OK) {
      const OpenResult result = failure(rc);
      c_.db.exec("ROLLBACK");
      return result;
    }
  }
  return loadValues();
}

SqlitePrefsStore::OpenResult SqlitePrefsStore::openReadOnly() {
  // The file must be there and plainly ours; nothing is created, changed or moved from here on.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    return {OpenStatus::Unavailable, "no readable file"};
  }
  if (std::string reason = headerProblem(path_); !reason.empty()) return {OpenStatus::Unavailable, reason};
  // mode=ro reads through the write-ahead log, which needs its -shm index; where that cannot be
  // made (a read-only folder), immutable=1 reads the database file alone, which is right only
  // when no log holds changes that were never copied into it.
  OpenResult result{OpenStatus::Unavailable, "cannot be read"};
  for (const char* query : {"?mode=ro", "?immutable=1"}) {
    if (query[1] == 'i' && private_files::sizeOf(path_ + "-wal") > 0) {
      result.reason = "its write-ahead log cannot be replayed read-only";
      break;
    }
    const std::string uri = uriFileName(path_) + query;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (c_.db.open(uri, flags, options_.vfs.c_str()) == SQLITE_OK) {
      sqlite3_extended_result_codes(c_.db.handle(), 1);
      bool fresh = false;
      result = checkSchema(fresh);
      // An empty file holds no table yet: nothing to read, and nothing to prepare.
      if (result.status == OpenStatus::Ok && !fresh) result = loadValues();
      if (result.status == OpenStatus::Ok) return result;
    } else {
      result = {OpenStatus::Unavailable, lastError()};
    }
    closeDatabase();
  }
  return result;
}

SqlitePrefsStore::OpenResult SqlitePrefsStore::checkSchema(bool& fresh) {
  std::int64_t applicationId = 0;
  std::int64_t version = 0;
  std::int64_t objects = 0;
  int rc = c_.db.queryInt("PRAGMA application_id", applicationId);
  if (rc == SQLITE_OK) rc = c_.db.queryInt("PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = c_.db.queryInt("SELECT count(*) FROM sqlite_schema", objects);
  if (rc != SQLITE_OK) return failure(rc);

  fresh = objects == 0 && applicationId == 0 && version == 0;
  if (fresh) return {};
  if (applicationId != kApplicationId) {
    return {OpenStatus::Damaged, "not a prefs database (application_id " + std::to_string(applicationId) + ")"};
  }
  if (version != kSchemaVersion) {
    return {OpenStatus::Damaged, "schema version " + std::to_string(version) + ", expected " +
                                     std::to_string(kSchemaVersion)};
  }
  // Reads every page, so a truncated or overwritten file is caught now rather than by a later
  // write. The store is small; this costs well under a millisecond.
  std::string verdict;
  rc = c_.db.queryText("PRAGMA quick_check(1)", verdict);
  if (rc != SQLITE_OK) return failure(rc);
  if (verdict != "ok") return {OpenStatus::Damaged, "integrity check: " + verdict};
  return {};
}

SqlitePrefsStore::OpenResult SqlitePrefsStore::loadValues() {
  SqliteStatement select;
  int rc = c_.upsert.prepare(c_.db.handle(), kUpsert, SQLITE_PREPARE_PERSISTENT);
  if (rc == SQLITE_OK) rc = c_.remove.prepare(c_.db.handle(), kDelete, SQLITE_PREPARE_PERSISTENT);
  if (rc == SQLITE_OK) rc = c_.removeAll.prepare(c_.db.handle(), kDeleteAll, SQLITE_PREPARE_PERSISTENT);
  if (rc == SQLITE_OK) rc = select.prepare(c_.db.handle(), kSelectAll);
  if (rc != SQLITE_OK) {
    // Our application id but statements that do not compile: the table is not the one we made.
    OpenResult result = failure(rc);
    if ((rc & 0xff) == SQLITE_ERROR) result.status = OpenStatus::Damaged;
    return result;
  }

  size_t skipped = 0;
  size_t rows = 0;
  std::string firstSkipped;
  while ((rc = select.step()) == SQLITE_ROW) {
    if (++rows > kMaxRows) break;
    const std::string_view keyView = select.textView(0);
    PrefsValue value;
    if (keyView.size() <= kMaxKeyBytes && readValue(select, select.int64(1), value)) {
      prefs_map::put(values_, keyView, std::move(value));
    } else if (skipped++ == 0) {
      firstSkipped = printable(keyView);
    }
  }
  OpenResult result;
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    result = failure(rc);
    values_.clear();
  }
  select.finalize();
  if (result.status == OpenStatus::Ok && skipped > 0) {
    Log::warning("prefs: " + path_ + ": ignored " + std::to_string(skipped) +
                 " rows whose value does not match their kind or is too long (first key " + firstSkipped + ")");
  }
  if (result.status == OpenStatus::Ok && rows > kMaxRows) {
    Log::warning("prefs: " + path_ + " holds more than " + std::to_string(kMaxRows) +
                 " values; only the first ones are used");
  }
  return result;
}

void SqlitePrefsStore::closeConnection(Connection& c) {
  for (SqliteStatement* statement : {&c.upsert, &c.remove, &c.removeAll}) statement->finalize();
  // The last connection to close checkpoints the log into the database file and removes it.
  c.db.close();
}

void SqlitePrefsStore::closeDatabase() {
  closeConnection(c_);
  values_.clear();
}

std::string SqlitePrefsStore::moveAside(std::string& reason) {
  const std::string stem = path_ + ".corrupt-" + timestamp(options_.clock());
  std::string aside = stem;
  for (int n = 2; private_files::exists(aside) || private_files::exists(aside + "-wal") ||
                  private_files::exists(aside + "-journal");
       ++n) {
    aside = stem + "-" + std::to_string(n);
  }
  // The log and a rollback journal go first: left behind, they would be replayed into the fresh
  // database. Renamed under the new name they stay readable together with it.
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::string from = path_ + suffix;
    if (!private_files::exists(from)) continue;
    if (std::rename(from.c_str(), (aside + suffix).c_str()) != 0 && ::unlink(from.c_str()) != 0) {
      reason = from + ": " + private_files::errnoText(errno);
      return {};
    }
  }
  // The shared-memory index is rebuilt from the log; it holds nothing worth keeping.
  ::unlink((path_ + "-shm").c_str());
  if (std::rename(path_.c_str(), aside.c_str()) != 0) {
    reason = private_files::errnoText(errno);
    return {};
  }
  return aside;
}

SqlitePrefsStore::OpenResult SqlitePrefsStore::failure(int rc) const {
  return {isDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unavailable, rc == SQLITE_OK ? "" : lastError()};
}

std::string SqlitePrefsStore::lastError() const { return c_.db.errorMessage(); }

bool SqlitePrefsStore::retryDue() const {
  return std::chrono::steady_clock::now() - lastFailure_ >= options_.retryInterval;
}

bool SqlitePrefsStore::changed(std::string_view key) {
  if (mode_ == Mode::Memory) return false;
  pending_.add(key);
  return writePending(false);
}

bool SqlitePrefsStore::writePending(bool force) {
  if (mode_ == Mode::Memory) return false;
  if (!hasUnsavedChanges()) return true;
  if (!force && !failureReported_ && mode_ == Mode::Writable) {
    // The usual case: nothing failed before, one change to write.
  } else if (!force && !retryDue()) {
    return false;
  }
  if (mode_ == Mode::ReadOnly && !reopenWritable()) {
    lastFailure_ = std::chrono::steady_clock::now();
    return false;
  }
  std::string what;
  std::string cause;
  const size_t count = pending_.size() + (pendingDeleteAll_ ? 1 : 0);
  if (!writeTransaction(what, cause)) {
    lastFailure_ = std::chrono::steady_clock::now();
    if (!failureReported_) {
      failureReported_ = true;
      Log::error("prefs: cannot " + what + " in " + path_ + ": " + cause +
                 "; changes stay in memory and are written once the file can be written again");
    }
    return false;
  }
  pending_.clear();
  pendingDeleteAll_ = false;
  if (failureReported_) {
    failureReported_ = false;
    Log::info("prefs: " + path_ + " can be written again; " + std::to_string(count) + " waiting changes written");
  }
  return true;
}

bool SqlitePrefsStore::writeTransaction(std::string& what, std::string& cause) {
  const auto run = [&](SqliteStatement& statement, int bindResult, std::string_view action,
                       const std::string* key) {
    // Autocommit outside BEGIN: the statement is then its own transaction.
    const int rc = bindResult == SQLITE_OK ? statement.step() : bindResult;
    statement.reset();
    if (rc == SQLITE_DONE) return true;
    what = key ? std::string(action) + " " + printable(*key) : std::string(action);
    cause = bindResult == SQLITE_OK ? lastError() : sqlite3_errstr(bindResult);
    return false;
  };
  const auto one = [&](const std::string& key) {
    if (const PrefsValue* value = prefs_map::find(values_, key)) {
      int rc = c_.upsert.bind(1, std::string_view(key));
      if (rc == SQLITE_OK) rc = bindValue(c_.upsert, *value);
      return run(c_.upsert, rc, "store", &key);
    }
    return run(c_.remove, c_.remove.bind(1, std::string_view(key)), "delete", &key);
  };
  // One change is one statement; several (written after a failure) go in one transaction, so the
  // file holds either all of them or none.
  const bool batch = pending_.size() + (pendingDeleteAll_ ? 1 : 0) > 1;
  if (batch) {
    const int rc = c_.db.exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
      what = "write " + std::to_string(pending_.size()) + " waiting changes";
      cause = lastError();
      return false;
    }
  }
  bool ok = !pendingDeleteAll_ || run(c_.removeAll, c_.removeAll ? SQLITE_OK : SQLITE_MISUSE, "delete all values", nullptr);
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = one(*it);
  if (batch) {
    if (ok && c_.db.exec("COMMIT") != SQLITE_OK) {
      what = "write " + std::to_string(pending_.size()) + " waiting changes";
      cause = lastError();
      ok = false;
    }
    if (!ok) c_.db.exec("ROLLBACK");
  }
  return ok;
}

bool SqlitePrefsStore::reopenWritable() {
  // Keep the read-only connection and this session's values until the writable one is ready.
  Connection readOnly = std::move(c_);
  PrefsMap session = std::move(values_);
  c_ = Connection{};
  values_.clear();
  if (openDatabase().status != OpenStatus::Ok) {
    closeDatabase();
    c_ = std::move(readOnly);
    values_ = std::move(session);
    return false;
  }
  closeConnection(readOnly);
  // The file as it is now, with this session's changes on top.
  if (pendingDeleteAll_) {
    values_ = std::move(session);
  } else {
    for (const std::string& key : pending_) {
      if (const PrefsValue* value = prefs_map::find(session, key)) {
        prefs_map::put(values_, key, *value);
      } else {
        prefs_map::erase(values_, key);
      }
    }
  }
  mode_ = Mode::Writable;
  return true;
}

const PrefsValue* SqlitePrefsStore::find(std::string_view key) const { return prefs_map::find(values_, key); }

bool SqlitePrefsStore::put(std::string_view key, PrefsValue value) {
  const std::string* text = std::get_if<std::string>(&value);
  if (key.size() > kMaxKeyBytes || (text && text->size() > kMaxStringBytes)) {
    // Kept for the session like any change the file cannot take, but never written: the next
    // open would not load it.
    Log::error("prefs: not storing " + printable(key) + ": keys are at most " + std::to_string(kMaxKeyBytes) +
               " bytes and strings at most " + std::to_string(kMaxStringBytes) + " bytes");
    prefs_map::put(values_, key, std::move(value));
    return false;
  }
  prefs_map::put(values_, key, std::move(value), &spare_);
  return changed(key);
}

bool SqlitePrefsStore::deleteKey(std::string_view key) {
  prefs_map::erase(values_, key);
  return changed(key);
}

bool SqlitePrefsStore::deleteAll() {
  values_.clear();
  if (mode_ == Mode::Memory) return false;
  pending_.clear();
  pendingDeleteAll_ = true;
  return writePending(false);
}

bool SqlitePrefsStore::save() {
  if (mode_ == Mode::Memory) return false;
  const bool written = writePending(true);
  if (!written || mode_ != Mode::Writable) return false;
  // PASSIVE never waits for readers; whatever it cannot copy now stays safely in the log.
  const int rc = sqlite3_wal_checkpoint_v2(c_.db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  Log::error("prefs: cannot checkpoint " + path_ + ": " + lastError());
  return false;
}

void SqlitePrefsStore::reserveNewKeys(size_t count) { prefs_map::makeSpareNodes(spare_, count); }

std::vector<PrefsEntry> SqlitePrefsStore::entries() const { return prefs_map::entries(values_); }

}  // namespace engine
