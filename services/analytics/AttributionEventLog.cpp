#include "services/analytics/AttributionEventLog.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/prefs/PrivateFiles.h"
#include "services/hub/UtcDate.h"

void AttributionEventLog::setFolder(std::string folder) {
  _path = folder.empty() ? std::string() : folder + "/" + FILE_NAME;
  _reportedFailure = false;
}

std::string AttributionEventLog::Line(const Record& record) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["time"] = IsoUtcTimestamp(record.unixMs);
  line["event"] = record.event;
  line["params"] = record.params.is_object() ? record.params : nlohmann::json::object();
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AttributionEventLog::Append(int64_t unixMs, const std::string& event, const nlohmann::json& params) {
  Record record{unixMs, event, params};
  if (!_path.empty()) {
    std::string reason;
    bool ok = engine::private_files::ensureFile(_path, reason) == engine::private_files::FileState::Ready;
    if (ok) {
      std::FILE* f = std::fopen(_path.c_str(), "ab");
      const std::string text = Line(record) + "\n";
      ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
      if (f) ok = std::fclose(f) == 0 && ok;
      if (!ok) reason = engine::private_files::errnoText(errno);
    }
    if (!ok && !_reportedFailure) {
      _reportedFailure = true;
      engine::Log::error("[MMP] cannot append to " + _path + ": " + reason);
    }
  }
  _records.push_back(std::move(record));
  if (_records.size() > kKept) _records.pop_front();
}
