#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/Sqlite.h"

namespace engine {

class HttpClient;
class HttpTransfer;

/// Bounds and retry pacing of a PostOutbox.
struct OutboxSettings {
  /// Posts kept at most; a new one beyond this drops the oldest (with a log line).
  size_t maxRows = 200;
  /// Posts older than this are dropped (with a log line).
  int64_t maxAgeMs = 7LL * 24 * 3600 * 1000;
  /// Wait before the first retry; it doubles with each failure up to maxRetryMs. Each wait is
  /// drawn in [half, all] of that value so that many devices do not retry in step.
  int64_t firstRetryMs = 5000;
  int64_t maxRetryMs = 15LL * 60 * 1000;
  /// Posts of the outbox in flight at once.
  size_t maxInFlight = 2;
};

/// POSTs that must not be lost: each one is written to an SQLite file before it is sent and
/// removed only when the server has answered 2xx. A failure (no connection, time-out, any other
/// status) keeps it and retries later with capped exponential backoff and jitter; the next
/// launch sends whatever is left, a post that was in flight when the app quit included. The URL
/// and the body go out exactly as they were given. Stepped by the frame thread (pump()).
class PostOutbox {
 public:
  /// Calendar time in milliseconds (rows are dated with it, retries scheduled on it).
  using Clock = std::function<int64_t()>;

  PostOutbox(HttpClient& http, Clock clock, OutboxSettings settings = {}, uint32_t seed = std::random_device{}());
  ~PostOutbox();
  PostOutbox(const PostOutbox&) = delete;
  PostOutbox& operator=(const PostOutbox&) = delete;

  /// Opens (or creates) the file at `path` and loads what an earlier run left, every post due at
  /// once. A file that is not a readable outbox is moved aside to `path`.broken (one log line)
  /// and a new one is started. False when no file can be used: posts are then kept in memory
  /// only, for this run.
  bool open(const std::string& path);
  /// Stores the post, then starts it when a slot is free.
  void enqueue(const std::string& url, const std::string& body, const std::string& contentType);
  /// Handles finished posts and starts those that are due. Cheap and allocation-free when
  /// nothing is waiting.
  void pump();
  /// At quit: starts every waiting post and waits, at most `timeoutMs` of real time, until none
  /// is in flight. What did not get a 2xx stays for the next launch.
  void drain(int timeoutMs);

  /// Posts waiting, in flight or not.
  size_t size() const { return entries_.size(); }
  size_t inFlight() const;
  bool persistent() const { return static_cast<bool>(db_); }
  const OutboxSettings& settings() const { return settings_; }
  void setSettings(const OutboxSettings& s) { settings_ = s; }

  /// One waiting post as a test or a tool sees it.
  struct Info {
    int64_t id = 0;
    int64_t createdMs = 0;
    int attempts = 0;
    int64_t nextTryMs = 0;
    bool inFlight = false;
  };
  std::vector<Info> entries() const;

 private:
  struct Entry {
    int64_t id = 0;
    int64_t createdMs = 0;
    int attempts = 0;
    int64_t nextTryMs = 0;
    std::shared_ptr<const HttpTransfer> transfer;
    // Kept here only when there is no file.
    std::string url, body, contentType;
  };

  bool openFile(const std::string& path, std::string& why);
  void close();
  void prune(int64_t now);
  void drop(size_t index, const char* why);
  void startDue(int64_t now, bool ignoreSchedule);
  bool startEntry(Entry& e);
  void finished(size_t index, int64_t now);
  int64_t retryDelayMs(int attempts);

  HttpClient& http_;
  Clock clock_;
  OutboxSettings settings_;
  std::mt19937 random_;
  SqliteDatabase db_;
  std::string path_;
  std::vector<Entry> entries_;
  int64_t memoryIds_ = 0;
};

}  // namespace engine
