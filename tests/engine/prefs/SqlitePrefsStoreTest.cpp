/*
 * Exercises SqlitePrefsStore against real files in temporary folders: the tests write through one
 * store, then judge the outcome through a second store on the same folder, a raw SQLite
 * connection, or the bytes and modes on disk. Inner braces are part of the procedure, because
 * leaving one closes a store or a raw connection before the next step looks at the file. The log
 * capture is created before the store under test, so lines logged during opening are counted too.
 * Where a damaged file is expected to be moved aside, a fixed clock makes its timestamped name
 * predictable.
 */
#include "engine/prefs/SqlitePrefsStore.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "RawDatabase.h"
#include "TempFolder.h"

namespace engine {
namespace {

using namespace std::string_literals;
using test::RawDatabase;
using test::TempFolder;

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string,
// the same as an empty file, so a comparison with expected content fails instead of throwing.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Returns the text of the earliest error, or an empty string when none was logged, so callers
// check the error count first.
std::string firstError(const LogCapture& log) {
  for (const LogCapture::Line& line : log.lines()) {
    if (line.level == LogLevel::Error) return line.text;
  }
  return {};
}

// 2024-03-05 14:01:02 UTC.
std::chrono::system_clock::time_point fixedTime() {
  using namespace std::chrono;
  return sys_days{year{2024} / 3 / 5} + 14h + 1min + 2s;
}

// Replaces only the clock; the remaining options keep their defaults.
SqlitePrefsOptions fixedClock() {
  SqlitePrefsOptions options;
  options.clock = fixedTime;
  return options;
}

// GoogleTest builds a new fixture for each test, so folder and log start empty. Stores are locals
// of the test body and are therefore closed before the folder is removed.
class SqlitePrefsStoreTest : public testing::Test {
 protected:
  std::string dbPath() const { return folder_.file("prefs.db"); }
  // The suffix is fixedTime() written as UTC date and time: 5 March 2024 at 14:01:02 gives
  // 20240305-140102. It can match only stores opened with fixedClock().
  std::string asidePath() const { return dbPath() + ".corrupt-20240305-140102"; }

  TempFolder folder_;
  LogCapture log_;
};

TEST_F(SqlitePrefsStoreTest, ValuesSurviveReopening) {
  {
    SqlitePrefsStore store(folder_.path());
    ASSERT_TRUE(store.persistent());
    EXPECT_EQ(store.path(), dbPath());
    store.setInt("LEVEL1", 12);
    store.setFloat("volume", 0.35f);
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.setString("PSEUDO1", "Zoë \"the\" 'snipper'");
    store.setString("nul", "a\0b"s);
    store.setInt("'; DROP TABLE prefs; --", 1);
    store.setInt("replaced", 5);
    store.setString("replaced", "five");
    store.setInt("deleted", 9);
    store.deleteKey("deleted");
    store.setLong("TIMESTAMP1", 4'102'444'800LL);
  }
  SqlitePrefsStore store(folder_.path());
  EXPECT_EQ(store.getInt("LEVEL1"), 12);
  EXPECT_EQ(store.getFloat("volume"), 0.35f);
  // SQLite turns a NaN bound as a double into NULL, so a NaN needs its own handling to survive.
  // The default of 1.0f tells a lost value from a NaN that really came back.
  EXPECT_TRUE(std::isnan(store.getFloat("nan", 1.0f)));
  EXPECT_EQ(store.getString("PSEUDO1"), "Zoë \"the\" 'snipper'");
  EXPECT_EQ(store.getString("nul"), "a\0b"s);
  EXPECT_EQ(store.getInt("'; DROP TABLE prefs; --"), 1);
  // The later setString replaced the kind as well as the value, so reading the key as an int
  // yields the default, -1.
  EXPECT_EQ(store.getInt("replaced", -1), -1);
  EXPECT_EQ(store.getString("replaced"), "five");
  EXPECT_FALSE(store.hasKey("deleted"));
  EXPECT_EQ(store.getLong("TIMESTAMP1"), 4'102'444'800LL) << "past 2038";
  // Nine distinct keys were written and one was deleted. "replaced" counts once although it was
  // set twice.
  EXPECT_EQ(store.entries().size(), 8u);
  EXPECT_EQ(log_.count(LogLevel::Error), 0u);
  EXPECT_EQ(log_.count(LogLevel::Warning), 0u);
}

TEST_F(SqlitePrefsStoreTest, DeleteAllIsPersisted) {
  {
    SqlitePrefsStore store(folder_.path());
    store.setInt("a", 1);
    store.setString("b", "2");
    store.deleteAll();
    // Written after the wipe, so it must survive: deleteAll clears what came before it and nothing
    // later.
    store.setInt("after", 3);
  }
  SqlitePrefsStore store(folder_.path());
  ASSERT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.getInt("after"), 3);
}

TEST_F(SqlitePrefsStoreTest, SaveCheckpointsTheLogIntoTheDatabaseFile) {
  // A copy of prefs.db alone (without its -wal) holds only what has been checkpointed.
  const auto valueInCopyOfMainFile = [&] {
    const std::string copy = folder_.file("copy.db");
    std::filesystem::copy_file(dbPath(), copy, std::filesystem::copy_options::overwrite_existing);
    RawDatabase raw(copy);
    // queryInt gives -1 for a missing row and also when the statement cannot be prepared, so this
    // works even if the table itself has not reached the main file yet.
    return raw.queryInt("SELECT value FROM prefs WHERE key = 'LEVEL1'");
  };
  // The store stays open during both checks. Closing the last connection normally checkpoints the
  // log as well, which would hide whether save() did it.
  SqlitePrefsStore store(folder_.path());
  store.setInt("LEVEL1", 8);
  EXPECT_EQ(valueInCopyOfMainFile(), -1);  // still only in the log
  ASSERT_TRUE(store.save());
  EXPECT_EQ(valueInCopyOfMainFile(), 8);
}

TEST_F(SqlitePrefsStoreTest, TheFileHoldsOneTypedRowPerKey) {
  // What `sqlite3 prefs.db` shows: one row per key, the kind as 0/1/2, the value in its own
  // storage class, and the store's application id.
  {
    SqlitePrefsStore store(folder_.path());
    store.setInt("i", 3);
    store.setFloat("f", 0.5f);
    store.setString("s", "x");
  }
  RawDatabase raw(dbPath());
  // The same number appears in decimal, 1397641284, in the OurIdButAnotherTable case below; the
  // two must change together.
  EXPECT_EQ(raw.queryInt("PRAGMA application_id"), 0x534E5044);
  // typeof() reports how the value itself is stored, so a number saved as text would fail here
  // even though it reads back correctly through the store.
  EXPECT_EQ(raw.queryInt("SELECT count(*) FROM prefs WHERE key='i' AND kind=0 AND typeof(value)='integer'"), 1);
  EXPECT_EQ(raw.queryInt("SELECT count(*) FROM prefs WHERE key='f' AND kind=1 AND typeof(value)='real'"), 1);
  EXPECT_EQ(raw.queryInt("SELECT count(*) FROM prefs WHERE key='s' AND kind=2 AND typeof(value)='text'"), 1);
}

class SqlitePrefsPermissions : public testing::TestWithParam<mode_t> {};

TEST_P(SqlitePrefsPermissions, FilesAreOwnerOnlyWhateverTheUmask) {
  TempFolder folder;
  LogCapture log;
  const std::string data = folder.file("a/b/data");
  // Set after the temporary folder exists, because a mask of 0777 could otherwise strip the
  // folder's own permissions. Being declared last, it is also undone first.
  test::ScopedUmask mask(GetParam());
  {
    SqlitePrefsStore store(data);
    ASSERT_TRUE(store.persistent());
    store.setInt("k", 1);
    // The modes are read while the store is open, since SQLite normally removes the -wal and -shm
    // files when the last connection closes.
    EXPECT_EQ(test::modeOf(data + "/prefs.db"), 0600);
    EXPECT_EQ(test::modeOf(data + "/prefs.db-wal"), 0600);
    EXPECT_EQ(test::modeOf(data + "/prefs.db-shm"), 0600);
  }
  EXPECT_EQ(test::modeOf(folder.file("a")), 0700);
  EXPECT_EQ(test::modeOf(folder.file("a/b")), 0700);
  EXPECT_EQ(test::modeOf(data), 0700);
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

// A mask of 0 strips nothing and exposes modes that are too wide. A mask of 0777 strips
// everything: a file created with 0600 would end up as 0, so the modes must be set explicitly
// after creation.
INSTANTIATE_TEST_SUITE_P(Umasks, SqlitePrefsPermissions, testing::Values(mode_t{0}, mode_t{022}, mode_t{0777}));

TEST_F(SqlitePrefsStoreTest, AWiderFileModeIsTightenedAndFolderModesAreKept) {
  ::chmod(folder_.path().c_str(), 0755);
  { SqlitePrefsStore store(folder_.path()); store.setInt("k", 1); }
  ::chmod(dbPath().c_str(), 0644);
  // Opening an existing file must narrow its mode from 0644 to 0600, while the folder, which the
  // store did not create, keeps 0755.
  SqlitePrefsStore store(folder_.path());
  EXPECT_EQ(test::modeOf(dbPath()), 0600);
  EXPECT_EQ(test::modeOf(folder_.path()), 0755);  // not ours to change
  EXPECT_EQ(store.getInt("k"), 1);
}

// Builds a damaged prefs.db in a folder; returns the bytes a moved-aside copy must keep ("" to skip).
using DamageMaker = std::function<std::string(const std::string& folder)>;

struct DamageCase {
  const char* name;
  DamageMaker make;
  const char* reasonFragment;
};

// Hands the bytes back so that a damage maker can write the file and report its expected content
// in one expression.
std::string writeBytes(const std::string& path, const std::string& bytes) {
  test::writeFile(path, bytes);
  return bytes;
}

// Each maker runs before the test creates its own log capture, so makers that open a store silence
// it with a local one.
const DamageCase kDamageCases[] = {
    {"Garbage", [](const std::string& f) { return writeBytes(f + "/prefs.db", std::string(3000, '\x5a')); },
     "not an SQLite database"},
    {"GarbageAfterAnSqliteHeader",
     [](const std::string& f) {
       // The s suffix keeps the embedded NUL, giving the full 16-byte SQLite header string. With
       // 8176 filler bytes the file is 8192 bytes long: it starts like a database, but nothing
       // after that is valid.
       return writeBytes(f + "/prefs.db", "SQLite format 3\0"s + std::string(8176, '\xff'));
     },
     ""},
    {"Truncated",
     [](const std::string& f) {
       {
         LogCapture quiet;
         SqlitePrefsStore store(f);
         // The values alone come to 2000 * 40 = 80,000 bytes, so the file spans many pages and
         // cutting it in half loses real content.
         for (int i = 0; i < 2000; ++i) store.setString("key" + std::to_string(i), std::string(40, 'v'));
       }
       const std::string whole = readFile(f + "/prefs.db");
       return writeBytes(f + "/prefs.db", whole.substr(0, whole.size() / 2));
     },
     ""},
    {"ForeignSchema",
     [](const std::string& f) {
       { RawDatabase raw(f + "/prefs.db"); raw.exec("CREATE TABLE users(name TEXT); INSERT INTO users VALUES('x');"); }
       // The raw connection sets no application_id, so the file has SQLite's default of 0, which
       // the expected reason names.
       return readFile(f + "/prefs.db");
     },
     "application_id 0"},
    {"NewerSchemaVersion",
     [](const std::string& f) {
       { LogCapture quiet; SqlitePrefsStore store(f); store.setInt("k", 1); }
       { RawDatabase raw(f + "/prefs.db"); raw.exec("PRAGMA user_version = 2"); }
       // The table and its row are intact here; only the raised user_version makes the store
       // refuse the file.
       return readFile(f + "/prefs.db");
     },
     "schema version 2"},
    {"OurIdButAnotherTable",
     [](const std::string& f) {
       // Id and version both match, so the mismatch shows only once the columns are used. The
       // empty return value skips the byte comparison.
       RawDatabase raw(f + "/prefs.db");
       raw.exec("CREATE TABLE prefs(k TEXT, v TEXT); PRAGMA application_id = 1397641284; PRAGMA user_version = 1;");
       return std::string();
     },
     "no column named key"},
    {"AFolderInItsPlace",
     [](const std::string& f) {
       std::filesystem::create_directory(f + "/prefs.db");
       return std::string();
     },
     "directory"},
};

class SqlitePrefsDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(SqlitePrefsDamage, IsMovedAsideAndAFreshStoreStarts) {
  TempFolder folder;
  const std::string db = folder.file("prefs.db");
  const std::string aside = db + ".corrupt-20240305-140102";
  const std::string original = GetParam().make(folder.path());

  LogCapture log;
  {
    SqlitePrefsStore store(folder.path(), fixedClock());
    ASSERT_TRUE(store.persistent());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(store.setInt("LEVEL1", 2));
  }
  // Exactly one error for the whole incident, and that single line has to carry the database path,
  // the new name and the reason.
  ASSERT_EQ(log.count(LogLevel::Error), 1u);
  const std::string line = firstError(log);
  EXPECT_NE(line.find(db), std::string::npos) << line;
  EXPECT_NE(line.find(aside), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().reasonFragment), std::string::npos) << line;
  ASSERT_TRUE(test::exists(aside));
  if (!original.empty()) {
    // Compared inside EXPECT_TRUE so that a failure prints the short message instead of kilobytes
    // of binary data.
    EXPECT_TRUE(readFile(aside) == original) << "the moved-aside file differs from the original";
  }

  // The second open proves that the replacement file is itself valid: the value is there and the
  // error count has not grown.
  SqlitePrefsStore reopened(folder.path(), fixedClock());
  EXPECT_EQ(reopened.getInt("LEVEL1"), 2);
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

// The generator uses each case's name in the test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, SqlitePrefsDamage, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST_F(SqlitePrefsStoreTest, AZeroLengthFileIsAnEmptyStoreNotDamage) {
  // A crash between creating the file and writing the schema leaves exactly this.
  test::writeFile(dbPath(), "");
  {
    SqlitePrefsStore store(folder_.path(), fixedClock());
    ASSERT_TRUE(store.persistent());
    store.setInt("k", 4);
  }
  // This check means something only because the store above used the fixed clock; with the real
  // time, a moved file would have another name.
  EXPECT_FALSE(test::exists(asidePath()));
  EXPECT_EQ(log_.count(LogLevel::Error), 0u);
  SqlitePrefsStore store(folder_.path());
  EXPECT_EQ(store.getInt("k"), 4);
}

TEST_F(SqlitePrefsStoreTest, ASecondDamageInTheSameSecondGetsItsOwnName) {
  test::writeFile(dbPath(), "first garbage, long enough to be read as a header by sqlite......................");
  test::writeFile(dbPath() + "-wal", "stale log");
  { SqlitePrefsStore store(folder_.path(), fixedClock()); }
  EXPECT_EQ(readFile(asidePath() + "-wal"), "stale log");  // the log travels with its database

  test::writeFile(dbPath(), "second garbage, long enough to be read as a header by sqlite.....................");
  { SqlitePrefsStore store(folder_.path(), fixedClock()); }
  // The frozen clock gives both incidents the same timestamp. The first file keeps the plain name
  // and the second gets "-2" rather than overwriting it.
  EXPECT_EQ(readFile(asidePath()).substr(0, 5), "first");
  EXPECT_EQ(readFile(asidePath() + "-2").substr(0, 6), "second");
  EXPECT_EQ(log_.count(LogLevel::Error), 2u);
}

TEST_F(SqlitePrefsStoreTest, AnUnusableFolderFallsBackToMemory) {
  test::writeFile(folder_.file("plain-file"), "x");
  const std::string data = folder_.file("plain-file/data");  // cannot be a folder, even for root
  SqlitePrefsStore store(data);
  EXPECT_FALSE(store.persistent());
  ASSERT_EQ(log_.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log_.contains(folder_.file("plain-file")));

  EXPECT_FALSE(store.setInt("LEVEL1", 3));  // not on the device ...
  EXPECT_EQ(store.getInt("LEVEL1"), 3);     // ... but the session sees it
  store.setString("s", "v");
  EXPECT_EQ(store.entries().size(), 2u);
  // False means the deletion did not reach the disk; the key is still gone for this session, as
  // the next line shows.
  EXPECT_FALSE(store.deleteKey("s"));
  EXPECT_FALSE(store.hasKey("s"));
  EXPECT_FALSE(store.save());
  EXPECT_EQ(log_.count(LogLevel::Error), 1u);  // only the line at open
}

TEST_F(SqlitePrefsStoreTest, AFailedWriteIsReportedOnceAndGoesWithTheNextWriteThatWorks) {
  SqlitePrefsOptions options;
  // With no busy timeout, a write that meets the lock fails at once. The zero retry interval then
  // lets the very next write try again, so the test needs no sleeping.
  options.busyTimeoutMs = 0;
  options.retryInterval = std::chrono::milliseconds(0);
  SqlitePrefsStore store(folder_.path(), options);
  store.setInt("LEVEL1", 1);
  store.setInt("gone", 1);
  {
    RawDatabase other(dbPath());
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock
    log_.clear();
    EXPECT_FALSE(store.setInt("LEVEL1", 2));
    ASSERT_EQ(log_.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log_.contains("'LEVEL1'"));
    EXPECT_TRUE(log_.contains(dbPath()));
    EXPECT_EQ(store.getInt("LEVEL1"), 2);
    EXPECT_FALSE(store.setString("PSEUDO1", "Zed"));
    EXPECT_FALSE(store.deleteKey("gone"));
    EXPECT_EQ(log_.count(LogLevel::Error), 1u) << "reported once, not per write";
    EXPECT_TRUE(store.hasUnsavedChanges());
    other.exec("ROLLBACK");
  }
  EXPECT_TRUE(store.setInt("later", 3));
  EXPECT_FALSE(store.hasUnsavedChanges());
  // The four are LEVEL1, PSEUDO1, the deletion of "gone", and "later" itself, which is written
  // together with the three that failed.
  EXPECT_TRUE(log_.contains("can be written again; 4 waiting changes written"));
  SqlitePrefsStore reopened(folder_.path());
  EXPECT_EQ(reopened.getInt("LEVEL1"), 2);
  EXPECT_EQ(reopened.getString("PSEUDO1"), "Zed");
  EXPECT_FALSE(reopened.hasKey("gone"));
  EXPECT_EQ(reopened.getInt("later"), 3);
}

TEST_F(SqlitePrefsStoreTest, AFailedDeleteAllIsRetriedBeforeTheChangesAfterIt) {
  SqlitePrefsOptions options;
  options.busyTimeoutMs = 0;
  options.retryInterval = std::chrono::milliseconds(0);
  SqlitePrefsStore store(folder_.path(), options);
  store.setInt("old", 1);
  {
    RawDatabase other(dbPath());
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_FALSE(store.deleteAll());
    EXPECT_FALSE(store.setInt("new", 2));
    other.exec("ROLLBACK");
  }
  // The waiting wipe has to be replayed before "new". In the opposite order "new" would be erased,
  // and without the wipe "old" would come back.
  EXPECT_TRUE(store.save());
  SqlitePrefsStore reopened(folder_.path());
  EXPECT_FALSE(reopened.hasKey("old"));
  EXPECT_EQ(reopened.getInt("new"), 2);
}

TEST_F(SqlitePrefsStoreTest, RetriesAfterAFailureWaitTheirInterval) {
  SqlitePrefsOptions options;
  options.busyTimeoutMs = 0;
  // An hour guarantees that no retry falls due during the test, so only save() can write the
  // waiting changes.
  options.retryInterval = std::chrono::hours(1);
  SqlitePrefsStore store(folder_.path(), options);
  {
    RawDatabase other(dbPath());
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_FALSE(store.setInt("a", 1));
    other.exec("ROLLBACK");
  }
  // The lock is gone, but the next attempt is not due yet: the change waits with the first.
  EXPECT_FALSE(store.setInt("b", 2));
  EXPECT_TRUE(store.hasUnsavedChanges());
  EXPECT_TRUE(store.save()) << "save() does not wait";
  SqlitePrefsStore reopened(folder_.path());
  EXPECT_EQ(reopened.getInt("a"), 1);
  EXPECT_EQ(reopened.getInt("b"), 2);
}

TEST_F(SqlitePrefsStoreTest, OversizedKeysAndStringsStayInMemoryOnly) {
  SqlitePrefsStore store(folder_.path());
  // Each value is one byte past its limit, the smallest size that has to be refused.
  const std::string longKey(SqlitePrefsStore::kMaxKeyBytes + 1, 'k');
  const std::string longText(SqlitePrefsStore::kMaxStringBytes + 1, 't');
  EXPECT_FALSE(store.setInt(longKey, 1));
  EXPECT_FALSE(store.setString("text", longText));
  EXPECT_EQ(store.getString("text"), longText);
  EXPECT_EQ(log_.count(LogLevel::Error), 2u);
  // A refused value must not put the store into a failed state: the next ordinary write still
  // reaches the disk.
  EXPECT_TRUE(store.setInt("fine", 1));
  SqlitePrefsStore reopened(folder_.path());
  EXPECT_FALSE(reopened.hasKey(longKey));
  EXPECT_FALSE(reopened.hasKey("text"));
  EXPECT_EQ(reopened.getInt("fine"), 1);
}

TEST_F(SqlitePrefsStoreTest, RowsWhoseValueDoesNotMatchTheirKindAreIgnored) {
  { SqlitePrefsStore store(folder_.path()); store.setInt("good", 1); }
  {
    RawDatabase raw(dbPath());
    // Six bad rows: text under the int kind, 5000000000 beyond the 32-bit maximum of 2147483647,
    // an unknown kind 7, an integer under the string kind, a string of 1048577 characters and a
    // key of 4097. printf('%.*c', n, 'x') repeats the character n times.
    ASSERT_EQ(raw.exec("INSERT INTO prefs VALUES('text-as-int', 0, 'abc'), ('huge', 0, 5000000000),"
                       "('unknown-kind', 7, 1), ('int-as-string', 2, 4),"
                       "('long-string', 2, printf('%.*c', 1048577, 'x')), (printf('%.*c', 4097, 'k'), 0, 1)"),
              SQLITE_OK);
  }
  log_.clear();
  SqlitePrefsStore store(folder_.path());
  EXPECT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.getInt("good"), 1);
  EXPECT_FALSE(store.hasKey("huge"));
  // All six rows share one warning that gives their count, so a badly damaged table cannot flood
  // the log.
  EXPECT_EQ(log_.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log_.contains("ignored 6 rows"));
  EXPECT_EQ(log_.count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
