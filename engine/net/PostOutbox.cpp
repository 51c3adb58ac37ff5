/*
 * Keeps waiting posts as entries_ in order of arrival, each backed by a database row when it could
 * be stored. enqueue() stores a post and startDue() sends it; pump() hands ended transfers to
 * finished(), which removes the post after a 2xx or schedules another attempt. A non-null
 * Entry::transfer marks a post as in flight and takes one of the maxInFlight slots. The sign of
 * the id tells where the content lives: positive ids are rows read back for each send, negative
 * ones keep it in memory. Posts reach the file only if open() succeeded before enqueue().
 */
#include "engine/net/PostOutbox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PrivateFiles.h"

namespace engine {

namespace {

constexpr const char* kTag = "[Outbox] ";

// IF NOT EXISTS lets this run on every open. AUTOINCREMENT never reuses the id of a deleted row,
// so id order stays the order of arrival.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS outbox("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " created_ms INTEGER NOT NULL,"
    " url TEXT NOT NULL,"
    " content_type TEXT NOT NULL,"
    " body BLOB NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " next_try_ms INTEGER NOT NULL DEFAULT 0)";

// The URL without its query, which may carry device identifiers.
std::string shownUrl(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

PostOutbox::PostOutbox(HttpClient& http, Clock clock, OutboxSettings settings, uint32_t seed)
    : http_(http), clock_(std::move(clock)), settings_(settings), random_(seed) {}

PostOutbox::~PostOutbox() { close(); }

void PostOutbox::close() { db_.close(); }

bool PostOutbox::openFile(const std::string& path, std::string& why) {
  if (private_files::ensureFile(path, why) != private_files::FileState::Ready) return false;
  // Without SQLITE_OPEN_CREATE SQLite does not make a missing file, so ensureFile() has to come
  // first. NOMUTEX leaves the connection unlocked: two threads must not use it at once.
  if (!db_.openWal(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 200, kSchema, why)) return false;
  // Urls and bodies stay in the file until startEntry() needs them, so a long backlog costs little
  // memory.
  SqliteStatement load(db_.handle(), "SELECT id, created_ms, attempts FROM outbox ORDER BY id");
  if (!load) {
    why = db_.errorMessage();
    close();
    return false;
  }
  std::vector<Entry> rows;
  int rc = SQLITE_OK;
  while ((rc = load.step()) == SQLITE_ROW) {
    Entry e;
    e.id = load.int64(0);
    e.createdMs = load.int64(1);
    e.attempts = static_cast<int>(load.int64(2));
    e.nextTryMs = 0;  // a new launch tries everything at once
    rows.push_back(std::move(e));
  }
  // Any end other than SQLITE_DONE is a read error; the rows gathered so far are discarded rather
  // than taken for the whole outbox.
  if (rc != SQLITE_DONE) {
    why = db_.errorMessage();
    close();
    return false;
  }
  // Posts kept in memory before the file opened go in first.
  for (Entry& e : entries_) rows.push_back(std::move(e));
  entries_ = std::move(rows);
  return true;
}

bool PostOutbox::open(const std::string& path) {
  close();
  path_ = path;
  std::string why;
  if (!openFile(path, why)) {
    const std::string aside = path + ".broken";
    if (private_files::exists(path) && std::rename(path.c_str(), aside.c_str()) == 0) {
      // SQLite finds these side files by the database's name, so leftovers of the file moved aside
      // would be matched with the new one.
      std::remove((path + "-wal").c_str());
      std::remove((path + "-shm").c_str());
      Log::error(std::string(kTag) + path + " is not a usable outbox (" + why + "); moved to " + aside +
                 " and started anew");
      if (openFile(path, why)) return true;
    }
    Log::error(std::string(kTag) + "cannot use " + path + " (" + why + "); posts are kept in memory for this run only");
    return false;
  }
  if (!entries_.empty()) Log::info(std::string(kTag) + std::to_string(entries_.size()) + " post(s) left by an earlier run in " + path);
  prune(clock_());
  return true;
}

void PostOutbox::enqueue(const std::string& url, const std::string& body, const std::string& contentType) {
  const int64_t now = clock_();
  prune(now);
  // A loop, since setSettings() may have lowered maxRows below the present count. The minimum of 1
  // lets it end: with 0 the condition would hold even for an empty list.
  while (entries_.size() >= std::max<size_t>(1, settings_.maxRows)) {
    // The oldest post not in flight goes; one in flight may still arrive.
    size_t victim = entries_.size();
    for (size_t i = 0; i < entries_.size() && victim == entries_.size(); ++i) {
      if (!entries_[i].transfer) victim = i;
    }
    // Every post is in flight, so the oldest is given up after all to make room.
    if (victim == entries_.size()) victim = 0;
    drop(victim, "the outbox is full");
  }
  Entry e;
  e.createdMs = now;
  e.nextTryMs = now;
  if (db_) {
    SqliteStatement insert(db_.handle(), "INSERT INTO outbox(created_ms, url, content_type, body) VALUES(?, ?, ?, ?)");
    insert.bind(1, now);
    insert.bind(2, url);
    insert.bind(3, contentType);
    insert.bindBlob(4, body);
    if (insert && insert.step() == SQLITE_DONE) {
      e.id = db_.lastInsertRowId();
    } else {
      Log::error(std::string(kTag) + "cannot store a post in " + path_ + " (" + db_.errorMessage() +
                 "); it is kept in memory for this run only");
    }
  }
  // Still 0 when there is no file or the insert failed. Memory ids run -1, -2 and so on, so they
  // cannot meet a row id, and the id > 0 tests keep them out of the SQL.
  if (e.id == 0) {
    e.id = --memoryIds_;  // negative ids live in memory only
    e.url = url;
    e.body = body;
    e.contentType = contentType;
  }
  entries_.push_back(std::move(e));
  startDue(now, false);
}

// A post exactly maxAgeMs old is kept, and one in flight is not spared. The index stays put after
// a drop, because the next entry has moved into its place.
void PostOutbox::prune(int64_t now) {
  for (size_t i = 0; i < entries_.size();) {
    if (now - entries_[i].createdMs > settings_.maxAgeMs) {
      drop(i, "it is older than the outbox keeps posts");
    } else {
      ++i;
    }
  }
}

// `e` refers into entries_, so the erase comes last, after the row is deleted and the log line
// built. Callers must not use references or later indices from before the call.
void PostOutbox::drop(size_t index, const char* why) {
  const Entry& e = entries_[index];
  if (db_ && e.id > 0) {
    SqliteStatement del(db_.handle(), "DELETE FROM outbox WHERE id = ?");
    del.bind(1, e.id);
    del.step();
  }
  Log::warning(std::string(kTag) + "dropped a post of " + std::to_string(e.createdMs) + " ms (unix) after " +
               std::to_string(e.attempts) + " attempt(s): " + why);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

size_t PostOutbox::inFlight() const {
  size_t n = 0;
  for (const Entry& e : entries_) n += e.transfer ? 1 : 0;
  return n;
}

bool PostOutbox::startEntry(Entry& e) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  if (e.id > 0 && db_) {
    SqliteStatement select(db_.handle(), "SELECT url, content_type, body FROM outbox WHERE id = ?");
    select.bind(1, e.id);
    if (!select || select.step() != SQLITE_ROW) return false;
    r.url = select.blob(0);
    r.contentType = select.blob(1);
    r.body = select.blob(2);
  } else {
    r.url = e.url;
    r.contentType = e.contentType;
    r.body = e.body;
  }
  e.transfer = http_.start(std::move(r));
  return true;
}

void PostOutbox::startDue(int64_t now, bool ignoreSchedule) {
  size_t flying = inFlight();
  // Walks from the oldest entry, so older due posts get free slots before newer ones. A
  // maxInFlight of 0 counts as 1.
  for (size_t i = 0; i < entries_.size() && flying < std::max<size_t>(1, settings_.maxInFlight);) {
    Entry& e = entries_[i];
    if (!e.transfer && (ignoreSchedule || e.nextTryMs <= now)) {
      if (!startEntry(e)) {
        Log::error(std::string(kTag) + "a stored post can no longer be read from " + path_ + "; dropped");
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++flying;
    }
    ++i;
  }
}

// Doubles once per failure after the first, then draws from the upper half. With the default
// settings, attempt 3 gives 5000, 10000, 20000 and a wait of 10000 to 20000 ms; attempt 9 reaches
// 1280000, is cut to 900000 and waits 450000 to 900000 ms. Stopping at maxRetryMs also keeps a
// large attempt count from overflowing the doubling.
int64_t PostOutbox::retryDelayMs(int attempts) {
  int64_t delay = std::max<int64_t>(1, settings_.firstRetryMs);
  for (int i = 1; i < attempts && delay < settings_.maxRetryMs; ++i) delay *= 2;
  delay = std::min(delay, std::max<int64_t>(1, settings_.maxRetryMs));
  std::uniform_int_distribution<int64_t> jitter(delay / 2, delay);
  return jitter(random_);
}

void PostOutbox::finished(size_t index, int64_t now) {
  Entry& e = entries_[index];
  // Taking the transfer out of the entry frees its slot, while `t` keeps the result readable for
  // the log line below.
  const std::shared_ptr<const HttpTransfer> t = std::move(e.transfer);
  e.transfer.reset();
  // Tested instead of failed(), which is false for a 302: redirects are not followed, so such a
  // post was not delivered and has to be retried.
  if (t->succeeded2xx()) {
    if (db_ && e.id > 0) {
      SqliteStatement del(db_.handle(), "DELETE FROM outbox WHERE id = ?");
      del.bind(1, e.id);
      del.step();
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  ++e.attempts;
  const int64_t delay = retryDelayMs(e.attempts);
  e.nextTryMs = now + delay;
  if (db_ && e.id > 0) {
    SqliteStatement upd(db_.handle(), "UPDATE outbox SET attempts = ?, next_try_ms = ? WHERE id = ?");
    upd.bind(1, e.attempts);
    upd.bind(2, e.nextTryMs);
    upd.bind(3, e.id);
    upd.step();
  }
  const std::string why = t->error().empty() ? "HTTP status " + std::to_string(t->status()) : t->error();
  Log::warning(std::string(kTag) + "post to " + shownUrl(t->url()) + " failed (" + why + "); attempt " +
               std::to_string(e.attempts) + ", next in " + std::to_string(delay / 1000) + " s");
}

void PostOutbox::pump() {
  if (entries_.empty()) return;
  bool anyDone = false, anyDue = false;
  int64_t now = 0;
  bool haveNow = false;
  // This pass only looks, and reads the clock at most once, so frames with nothing ended or due
  // stop before any further work.
  for (const Entry& e : entries_) {
    if (e.transfer) {
      anyDone = anyDone || e.transfer->isDone();
    } else {
      if (!haveNow) {
        now = clock_();
        haveNow = true;
      }
      anyDue = anyDue || e.nextTryMs <= now;
    }
  }
  if (!anyDone && !anyDue) return;
  if (!haveNow) now = clock_();
  for (size_t i = 0; i < entries_.size();) {
    if (entries_[i].transfer && entries_[i].transfer->isDone()) {
      const size_t before = entries_.size();
      finished(i, now);
      // A delivered post was erased and its successor now sits at i; a failed one remains and is
      // stepped over.
      if (entries_.size() < before) continue;
    }
    ++i;
  }
  startDue(now, false);
}

void PostOutbox::drain(int timeoutMs) {
  pump();
  startDue(clock_(), true);
  // Measured on the steady clock, so a change of calendar time during quit cannot stretch or cut
  // the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (inFlight() > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    // Waits in slices of at most 50 ms: with 500 ms left it passes 50, with 30 left it passes 30.
    http_.wait(static_cast<int>(std::min<int64_t>(left, 50)));
    // Finished posts are settled; failed ones are not retried here (they wait for the next launch).
    const int64_t now = clock_();
    for (size_t i = 0; i < entries_.size();) {
      if (entries_[i].transfer && entries_[i].transfer->isDone()) {
        const size_t before = entries_.size();
        finished(i, now);
        if (entries_.size() < before) continue;
      }
      ++i;
    }
  }
  if (inFlight() > 0) {
    Log::info(std::string(kTag) + std::to_string(inFlight()) + " post(s) still in flight at quit; sent again at the next launch");
  }
}

std::vector<PostOutbox::Info> PostOutbox::entries() const {
  std::vector<Info> out;
  for (const Entry& e : entries_) out.push_back({e.id, e.createdMs, e.attempts, e.nextTryMs, e.transfer != nullptr});
  return out;
}

}  // namespace engine
