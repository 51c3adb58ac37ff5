#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

/// Appends every attribution event handed to the attribution manager to `events.jsonl` in the
/// data folder, one JSON object per line: {"time": "2024-03-14T09:26:53.589Z", "event": name,
/// "params": {...}}. Each line is written and flushed at once, so what was sent survives a kill.
class AttributionEventLog {
 public:
  static constexpr const char* FILE_NAME = "events.jsonl";
  /// Records kept in memory for inspection.
  static constexpr size_t kKept = 256;

  struct Record {
    int64_t unixMs = 0;
    std::string event;
    nlohmann::json params;
  };

  /// Writes into `folder` from now on; "" writes no file (the records are still kept in memory).
  void setFolder(std::string folder);
  const std::string& path() const { return _path; }

  /// Appends one record; a file that cannot be written logs one line naming it and the record
  /// is still kept in memory.
  void Append(int64_t unixMs, const std::string& event, const nlohmann::json& params = nlohmann::json::object());

  /// The latest records, oldest first.
  const std::deque<Record>& records() const { return _records; }

  /// The line written for a record.
  static std::string Line(const Record& record);

 private:
  std::string _path;
  std::deque<Record> _records;
  bool _reportedFailure = false;
};
