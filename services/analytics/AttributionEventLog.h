#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"

/// Appends every attribution event handed to the attribution manager to `events.jsonl` in the
/// data folder, one JSON object per line: {"time": "2024-03-14T09:26:53.589Z", "event": name,
/// "params": {...}}. Each line is written and flushed at once, so what was sent survives a kill.
/// The line and the kept records live in buffers made once and refilled, so an event sent in
/// play allocates nothing once they have grown to size.
class AttributionEventLog {
 public:
  static constexpr const char* FILE_NAME = "events.jsonl";
  /// Records kept in memory for inspection.
  static constexpr size_t kKept = 256;

  struct Record {
    int64_t unixMs = 0;
    std::string event;
    /// The parameters object as the line carries it.
    std::string params;
  };

  AttributionEventLog();

  /// Writes into `folder` from now on; "" writes no file (the records are still kept in memory).
  void setFolder(std::string folder);
  const std::string& path() const { return _path; }

  /// Appends one record; a file that cannot be written logs one line naming it and the record
  /// is still kept in memory. Parameters that are not an object are written as {}.
  void Append(int64_t unixMs, std::string_view event, const nlohmann::json& params);
  void Append(int64_t unixMs, std::string_view event);

  /// How many records are kept (at most kKept).
  size_t recordCount() const { return _count; }
  /// The kept record `i`, oldest first.
  const Record& record(size_t i) const { return _ring[(_first + i) % kKept]; }

  /// The line written for the latest record, with its newline.
  const std::string& lastLine() const { return _line.text(); }

 private:
  std::string _path;
  std::vector<Record> _ring;
  size_t _first = 0;
  size_t _count = 0;
  engine::JsonWriter _line;
  /// The event name as a JSON string, so the writer escapes it as any other string.
  nlohmann::json _eventName = "";
  bool _reportedFailure = false;
};
