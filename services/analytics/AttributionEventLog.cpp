/*
 * Formats an event as one JSON line, keeps it in a ring of recent records and, when a folder is
 * set, appends it to the file. The line buffer is built first and then feeds both the ring slot
 * and the file, so the two agree. Memory is filled before the file is touched, so a failed write
 * loses no record there.
 */
#include "services/analytics/AttributionEventLog.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/prefs/PrivateFiles.h"
#include "services/hub/UtcDate.h"

namespace {
/// Room the kept records start with: a name and an ad-revenue report fit without growing.
constexpr size_t kEventRoom = 48;
constexpr size_t kParamsRoom = 512;

const nlohmann::json& noParams() {
  static const nlohmann::json empty = nlohmann::json::object();
  return empty;
}
}  // namespace

AttributionEventLog::AttributionEventLog() : _ring(kKept) {
  noParams();  // made now rather than at the first event, which comes during play
  _line.reserve(2 * kParamsRoom);
  _eventName.get_ref<std::string&>().reserve(kEventRoom);
  for (Record& r : _ring) {
    r.event.reserve(kEventRoom);
    r.params.reserve(kParamsRoom);
  }
}

void AttributionEventLog::setFolder(std::string folder) {
  _path = folder.empty() ? std::string() : folder + "/" + FILE_NAME;
  _reportedFailure = false;
}

void AttributionEventLog::Append(int64_t unixMs, std::string_view event) {
  Append(unixMs, event, noParams());
}

void AttributionEventLog::Append(int64_t unixMs, std::string_view event, const nlohmann::json& params) {
  char time[40];
  const size_t timeSize = WriteIsoUtcTimestamp(unixMs, time, sizeof time);
  // Assigning into the existing string reuses its reserved buffer, where a new JSON string would
  // allocate.
  _eventName.get_ref<std::string&>().assign(event);

  _line.clear();
  _line.writeRaw("{\"time\":\"");
  _line.writeRaw(std::string_view(time, timeSize));
  _line.writeRaw("\",\"event\":");
  _line.write(_eventName);
  _line.writeRaw(",\"params\":");
  const size_t paramsStart = _line.text().size();
  _line.write(params.is_object() ? params : noParams());
  const size_t paramsSize = _line.text().size() - paramsStart;
  _line.writeRaw("}\n");

  // The ring's oldest slot is refilled once all are taken.
  Record* slotOf;
  if (_count < kKept) {
    slotOf = &_ring[(_first + _count++) % kKept];
  } else {
    // With 256 kept and _first at 0, the next event overwrites slot 0 and moves _first to 1, so
    // record(0) then reads slot 1, the new oldest.
    slotOf = &_ring[_first];
    _first = (_first + 1) % kKept;
  }
  Record& slot = *slotOf;
  slot.unixMs = unixMs;
  slot.event.assign(event);
  slot.params.assign(_line.text(), paramsStart, paramsSize);

  if (_path.empty()) return;
  std::string reason;
  bool ok = engine::private_files::ensureFile(_path, reason) == engine::private_files::FileState::Ready;
  if (ok) {
    const std::string& text = _line.text();
    std::FILE* f = std::fopen(_path.c_str(), "ab");
    ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, and its own result counts because buffered bytes may
    // only fail to reach the file then.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) reason = engine::private_files::errnoText(errno);
  }
  if (!ok && !_reportedFailure) {
    // One report per folder: setFolder clears the flag.
    _reportedFailure = true;
    engine::Log::error("[MMP] cannot append to " + _path + ": " + reason);
  }
}
