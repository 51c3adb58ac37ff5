/*
 * Checks the thin SQLite wrapper through real statements on a temporary database: binding,
 * stepping, resetting, moving and failing. Most checks go through the Store helper, which opens
 * the database with its table already created. Failures are expected to surface as result codes
 * and messages, so the tests compare both.
 */
#include "engine/prefs/Sqlite.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "TempFolder.h"

namespace engine {
namespace {

constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, s TEXT, b BLOB)";

// The folder is declared before the database, so the database is closed before its folder is
// deleted. A failed open is recorded in the constructor with its reason, but the test continues.
struct Store {
  test::TempFolder folder;
  SqliteDatabase db;
  Store() {
    std::string why;
    EXPECT_TRUE(db.openWal(folder.file("t.db"), kCreate, 100, kSchema, why)) << why;
  }
  // Stores one row and gives its id.
  int64_t insert(std::string_view text, std::string_view bytes) {
    SqliteStatement ins(db.handle(), "INSERT INTO t(s, b) VALUES(?1, ?2)");
    EXPECT_EQ(ins.bind(1, text), SQLITE_OK);
    EXPECT_EQ(ins.bindBlob(2, bytes), SQLITE_OK);
    EXPECT_EQ(ins.step(), SQLITE_DONE) << db.errorMessage();
    return db.lastInsertRowId();
  }
};

// Values reach the SQL only as parameters, byte for byte: quotes, SQL, NUL bytes and empty
// values (stored as empty, never NULL) all come back as they went in.
TEST(Sqlite, BoundValuesComeBackByteForByteAndNeverRunAsSql) {
  Store store;
  // The explicit length of 10 is needed for the NUL case; built from the bare literal, the string
  // would end after "nul".
  const std::string cases[] = {
      "plain", "it's \"quoted\"", "x'); DROP TABLE t; --", std::string("nul\0inside", 10), "", "\xff\xfe bytes",
  };
  for (const std::string& value : cases) {
    SCOPED_TRACE(value);
    const int64_t id = store.insert(value, value);
    SqliteStatement q(store.db.handle(), "SELECT s, b, typeof(s), typeof(b) FROM t WHERE id = ?1");
    ASSERT_EQ(q.bind(1, id), SQLITE_OK);
    ASSERT_EQ(q.step(), SQLITE_ROW);
    EXPECT_EQ(q.blob(0), value);
    EXPECT_EQ(q.blob(1), value);
    EXPECT_EQ(q.textView(2), "text");
    EXPECT_EQ(q.textView(3), "blob");
  }
  int64_t rows = 0;
  EXPECT_EQ(store.db.queryInt("SELECT count(*) FROM t", rows), SQLITE_OK);
  // One row for each of the six cases, which also shows that the DROP TABLE text was stored and
  // not executed.
  EXPECT_EQ(rows, 6);
  // An empty view may have no data at all; it still binds "".
  store.insert(std::string_view(), std::string_view());
  std::string kind;
  EXPECT_EQ(store.db.queryText("SELECT typeof(s) || typeof(b) FROM t ORDER BY id DESC LIMIT 1", kind), SQLITE_OK);
  EXPECT_EQ(kind, "textblob");
}

TEST(Sqlite, AStatementRunsAgainAfterResetWithItsParametersCleared) {
  Store store;
  SqliteStatement ins(store.db.handle(), "INSERT INTO t(s) VALUES(?1)", SQLITE_PREPARE_PERSISTENT);
  ASSERT_EQ(ins.bind(1, std::string_view("first")), SQLITE_OK);
  EXPECT_EQ(ins.step(), SQLITE_DONE);
  ins.reset();
  // Nothing is bound again before this step, so ?1 is NULL. If reset() kept old parameters,
  // "first" would be inserted twice.
  EXPECT_EQ(ins.step(), SQLITE_DONE) << "runs again";
  std::string last;
  EXPECT_EQ(store.db.queryText("SELECT ifnull(s, 'null') FROM t ORDER BY id DESC LIMIT 1", last), SQLITE_OK);
  EXPECT_EQ(last, "null") << "the earlier parameter is gone";

  // Moved, the statement still works and the one moved from holds nothing (finalised once).
  SqliteStatement moved = std::move(ins);
  EXPECT_FALSE(ins);
  // Stepping the emptied statement gives a plain error code, so a moved-from object can still be
  // called.
  EXPECT_EQ(ins.step(), SQLITE_MISUSE);
  moved.reset();
  EXPECT_EQ(moved.step(), SQLITE_DONE);
}

TEST(Sqlite, FailuresAreCodesAndMessagesNeverCrashes) {
  Store store;
  SqliteStatement bad(store.db.handle(), "SELECT x FROM nowhere");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.status(), SQLITE_ERROR);
  EXPECT_NE(std::string(store.db.errorMessage()).find("nowhere"), std::string::npos) << store.db.errorMessage();
  // A statement that failed to prepare still accepts every call: binds and steps return
  // SQLITE_MISUSE, reset does nothing harmful and a column reads as empty.
  EXPECT_EQ(bad.bind(1, 1), SQLITE_MISUSE);
  EXPECT_EQ(bad.bind(1, std::string_view("x")), SQLITE_MISUSE);
  EXPECT_EQ(bad.step(), SQLITE_MISUSE);
  bad.reset();
  EXPECT_EQ(bad.blob(0), "");

  SqliteStatement none(nullptr, "SELECT 1");
  EXPECT_EQ(none.status(), SQLITE_MISUSE);

  int64_t value = 7;
  EXPECT_EQ(store.db.queryInt("SELECT id FROM t", value), SQLITE_DONE) << "no row";
  // Without a row the output variable is left untouched, so a caller can preset its default.
  EXPECT_EQ(value, 7);
  std::string why;
  EXPECT_NE(store.db.exec("CREATE TABLE t(x)", &why), SQLITE_OK);
  EXPECT_NE(why.find("already exists"), std::string::npos) << why;

  SqliteDatabase elsewhere;
  why.clear();
  EXPECT_FALSE(elsewhere.openWal(store.folder.file("no/such/folder/t.db"), kCreate, 100, kSchema, why));
  EXPECT_FALSE(elsewhere) << "closed after a failed open";
  EXPECT_FALSE(why.empty());
  why.clear();
  // Here the file can be opened and only the schema fails, yet the database must end up closed
  // just as when the folder is missing.
  EXPECT_FALSE(elsewhere.openWal(store.folder.file("t2.db"), kCreate, 100, "CREATE TABLE (", why));
  EXPECT_FALSE(elsewhere);
  EXPECT_NE(why.find("syntax error"), std::string::npos) << why;
}

}  // namespace
}  // namespace engine
