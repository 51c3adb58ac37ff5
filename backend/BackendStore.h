#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/Sqlite.h"

namespace backend {

/// One stored analytics session, with the figures the page shows.
struct SessionRow {
  int64_t id = 0;
  std::string key;
  int64_t receivedMs = 0;
  std::string deviceKey;
  std::string gameKey;
  std::string gameVersion;
  int games = 0;
  std::string levels;  ///< e.g. "3 WIN, 4 LOSE"
  int playtimeMs = 0;
  int interstitials = 0;
  int rewardeds = 0;
  int banners = 0;
  int fps = 0;
  std::string body;  ///< the posted text, byte for byte
};

/// What the backend keeps, in one SQLite file (WAL). Safe to call from the server's threads.
class BackendStore {
 public:
  BackendStore() = default;
  BackendStore(const BackendStore&) = delete;
  BackendStore& operator=(const BackendStore&) = delete;

  /// Opens or creates the file; "" and the reason on failure.
  std::string open(const std::string& path);

  enum class Insert { Stored, Duplicate, Failed };
  /// Stores a validated record; a session whose key is already stored is not stored again.
  Insert addSession(const nlohmann::json& record, const std::string& body, int64_t receivedMs);
  /// The latest sessions, newest first.
  std::vector<SessionRow> latestSessions(int limit);
  int64_t sessionCount();
  /// Sessions per UTC day ("YYYY-MM-DD", count), oldest first, for the last `days` days that have any.
  std::vector<std::pair<std::string, int64_t>> sessionsPerDay(int days);

  /// The backend's number for a device key (created on first sight).
  int64_t deviceId(const std::string& deviceKey);
  /// Records a cross-promotion call ("request", "display", "click").
  void addAdEvent(const std::string& action, int64_t deviceId, const std::string& adsGameKey, int64_t receivedMs);
  /// Calls of each kind so far.
  int64_t adEventCount(const std::string& action);

 private:
  std::mutex mutex_;
  engine::SqliteDatabase db_;
};

}  // namespace backend
