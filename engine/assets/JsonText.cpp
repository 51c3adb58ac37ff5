#include "engine/assets/JsonText.h"

namespace engine {
namespace {

// Finds the first place where arrays/objects nest deeper than `maxDepth`, skipping strings.
bool exceedsDepth(std::string_view text, int maxDepth, size_t& line, size_t& column) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  line = 1;
  column = 0;
  for (char ch : text) {
    ++column;
    if (ch == '\n') {
      ++line;
      column = 0;
    }
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (ch == '\\') {
        escaped = true;
      } else if (ch == '"') {
        inString = false;
      }
      continue;
    }
    if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > maxDepth) return true;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::string jsonErrorText(const std::exception& e) {
  // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." -> from "parse error".
  std::string what = e.what();
  if (const size_t close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos) {
    what.erase(0, close + 2);
  }
  return what;
}

std::string describeJson(const nlohmann::json& j) {
  // Big containers are not dumped whole: only the start of the text is shown anyway.
  if (j.is_array() && j.size() > 8) return "an array of " + std::to_string(j.size()) + " elements";
  if (j.is_object() && j.size() > 8) return "an object of " + std::to_string(j.size()) + " keys";
  std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return std::string(j.type_name()) + " " + text;
}

std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error, int maxDepth) {
  size_t line = 0;
  size_t column = 0;
  if (exceedsDepth(text, maxDepth, line, column)) {
    error = "JSON nested deeper than " + std::to_string(maxDepth) + " levels at line " + std::to_string(line) +
            ", column " + std::to_string(column);
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    error = "JSON " + jsonErrorText(e);
  } catch (const std::exception& e) {
    error = std::string("JSON cannot be parsed: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace engine
