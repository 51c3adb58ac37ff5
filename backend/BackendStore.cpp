/*
 * Keeps uploaded sessions, device ids and ad events in one SQLite database. open() comes first;
 * until it succeeds, writes store nothing and reads give empty or zero results. Each public method
 * holds the same non-recursive mutex while it uses the connection, so one must not call another.
 * The UNIQUE keys in the schema do the duplicate detection for sessions and devices.
 */
#include "backend/BackendStore.h"

#include <algorithm>

namespace backend {

namespace {

// IF NOT EXISTS lets this run on a database that already has the tables, but it also means that a
// column added here does not reach an existing table.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_key TEXT NOT NULL UNIQUE,
  received_ms INTEGER NOT NULL,
  device_key TEXT NOT NULL,
  game_key TEXT NOT NULL,
  game_version TEXT NOT NULL,
  games INTEGER NOT NULL,
  levels TEXT NOT NULL,
  playtime_ms INTEGER NOT NULL,
  interstitials INTEGER NOT NULL,
  rewardeds INTEGER NOT NULL,
  banners INTEGER NOT NULL,
  fps INTEGER NOT NULL,
  body TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_received ON sessions(received_ms);
CREATE TABLE IF NOT EXISTS devices(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_key TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS ad_events(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  action TEXT NOT NULL,
  device_id INTEGER NOT NULL,
  ads_game_key TEXT NOT NULL,
  received_ms INTEGER NOT NULL);
)sql";

// A missing or non-string value becomes empty text, which still satisfies the NOT NULL columns.
std::string str(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int count(const nlohmann::json& events, const char* key) {
  const auto it = events.find(key);
  return it != events.end() && it->is_number_integer() ? it->get<int>() : 0;
}

}  // namespace

std::string BackendStore::open(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string why;
  // FULLMUTEX asks SQLite for its serialised threading mode, in addition to the lock taken here.
  if (!db_.openWal(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, 2000, kSchema, why)) {
    return path + ": " + why;
  }
  return {};
}

// The record must already be validated: operator[] on a const JSON object does not check for a
// missing key, and get() throws on a wrong type.
BackendStore::Insert BackendStore::addSession(const nlohmann::json& record, const std::string& body, int64_t receivedMs) {
  const nlohmann::json& s = record["session"];
  std::string levels;
  for (const nlohmann::json& g : s["games"]) {
    if (!levels.empty()) levels += ", ";
    // Level 3 with status "won" and then level 4 with "lost" give "3 won, 4 lost".
    levels += std::to_string(g["level"].get<int64_t>()) + " " + g["status"].get<std::string>();
  }
  const nlohmann::json& events = s["events"];
  // The larger of the event counter and the list length wins: a counter of 2 with three listed ads
  // gives 3, and a missing counter counts as 0.
  const int interstitials = std::max(count(events, "interstitial_show"), static_cast<int>(s["ads_interstitial"].size()));
  const int rewardeds = std::max(count(events, "rewarded_show"), static_cast<int>(s["ads_rewarded"].size()));
  const int banners = std::max(count(events, "banner_show"), static_cast<int>(s["ads_banner"].size()));

  // The values above come from the arguments alone, so the lock is not needed until here.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return Insert::Failed;
  engine::SqliteStatement ins(db_.handle(),
           "INSERT OR IGNORE INTO sessions(session_key, received_ms, device_key, game_key, game_version, games, levels,"
           " playtime_ms, interstitials, rewardeds, banners, fps, body) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  // Bind positions start at 1 and follow the column list; the body goes in as received, beside the
  // values drawn from it.
  ins.bind(1, s["key"].get<std::string>());
  ins.bind(2, receivedMs);
  ins.bind(3, str(record, "device_key"));
  ins.bind(4, str(record, "game_key"));
  ins.bind(5, str(record, "game_version"));
  ins.bind(6, static_cast<int64_t>(s["games"].size()));
  ins.bind(7, levels);
  ins.bind(8, s["playtime"].get<int64_t>());
  ins.bind(9, interstitials);
  ins.bind(10, rewardeds);
  ins.bind(11, banners);
  ins.bind(12, s["fps"].get<int64_t>());
  ins.bind(13, body);
  if (ins.step() != SQLITE_DONE) return Insert::Failed;
  // An ignored duplicate also ends in SQLITE_DONE, so only the change count tells the two apart: 1
  // for a new row, 0 for a known session_key. It must be read under the same lock, before another
  // write on this connection replaces it.
  return db_.changes() == 1 ? Insert::Stored : Insert::Duplicate;
}

// Newest first by insertion id, not by received time. SQLite takes a negative limit as no limit.
std::vector<SessionRow> BackendStore::latestSessions(int limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SessionRow> out;
  if (!db_) return out;
  engine::SqliteStatement q(db_.handle(),
         "SELECT id, session_key, received_ms, device_key, game_key, game_version, games, levels, playtime_ms,"
         " interstitials, rewardeds, banners, fps, body FROM sessions ORDER BY id DESC LIMIT ?");
  q.bind(1, limit);
  while (q.step() == SQLITE_ROW) {
    SessionRow r;
    // Result columns count from 0 in the order of the SELECT, so a change to that list must be
    // matched here.
    r.id = q.int64(0);
    r.key = q.text(1);
    r.receivedMs = q.int64(2);
    r.deviceKey = q.text(3);
    r.gameKey = q.text(4);
    r.gameVersion = q.text(5);
    r.games = static_cast<int>(q.int64(6));
    r.levels = q.text(7);
    r.playtimeMs = static_cast<int>(q.int64(8));
    r.interstitials = static_cast<int>(q.int64(9));
    r.rewardeds = static_cast<int>(q.int64(10));
    r.banners = static_cast<int>(q.int64(11));
    r.fps = static_cast<int>(q.int64(12));
    r.body = q.text(13);
    out.push_back(std::move(r));
  }
  return out;
}

int64_t BackendStore::sessionCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return 0;
  engine::SqliteStatement q(db_.handle(), "SELECT COUNT(*) FROM sessions");
  return q.step() == SQLITE_ROW ? q.int64(0) : 0;
}

// The inner query picks the newest days and the outer one puts them back in ascending order. Days
// without sessions have no row and do not use up the limit: with sessions on Monday, Wednesday and
// Friday, `days` = 2 gives Wednesday, then Friday. Days are cut in UTC, after the milliseconds are
// divided down to seconds.
std::vector<std::pair<std::string, int64_t>> BackendStore::sessionsPerDay(int days) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<std::string, int64_t>> out;
  if (!db_) return out;
  engine::SqliteStatement q(db_.handle(),
         "SELECT day, n FROM (SELECT strftime('%Y-%m-%d', received_ms / 1000, 'unixepoch') AS day, COUNT(*) AS n"
         " FROM sessions GROUP BY day ORDER BY day DESC LIMIT ?) ORDER BY day");
  q.bind(1, days);
  while (q.step() == SQLITE_ROW) out.emplace_back(q.text(0), q.int64(1));
  return out;
}

// Returns the same id for the same key, creating it on first sight. Ids start at 1, so 0 means
// that none could be had.
int64_t BackendStore::deviceId(const std::string& deviceKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return 0;
  engine::SqliteStatement ins(db_.handle(), "INSERT OR IGNORE INTO devices(device_key) VALUES(?)");
  ins.bind(1, deviceKey);
  ins.step();
  // The id is looked up rather than taken from the insert, because an ignored insert yields no new
  // row id.
  engine::SqliteStatement q(db_.handle(), "SELECT id FROM devices WHERE device_key = ?");
  q.bind(1, deviceKey);
  return q.step() == SQLITE_ROW ? q.int64(0) : 0;
}

// Nothing here is unique, so a repeated call adds another row.
void BackendStore::addAdEvent(const std::string& action, int64_t deviceId, const std::string& adsGameKey, int64_t receivedMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return;
  engine::SqliteStatement ins(db_.handle(),
                              "INSERT INTO ad_events(action, device_id, ads_game_key, received_ms) VALUES(?,?,?,?)");
  ins.bind(1, action);
  ins.bind(2, deviceId);
  ins.bind(3, adsGameKey);
  ins.bind(4, receivedMs);
  ins.step();
}

int64_t BackendStore::adEventCount(const std::string& action) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return 0;
  // The match is exact; the server records "request", "display" and "click".
  engine::SqliteStatement q(db_.handle(), "SELECT COUNT(*) FROM ad_events WHERE action = ?");
  q.bind(1, action);
  return q.step() == SQLITE_ROW ? q.int64(0) : 0;
}

}  // namespace backend
