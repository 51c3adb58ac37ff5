/*
 * Parses JSON text behind a nesting limit, words errors and values for log lines, and refills or
 * writes JSON values in storage kept between uses. parseJson first scans the characters for depth;
 * only text that passes reaches the library's parser, whose exceptions end there as an error
 * string. For repeated output, assignJsonInPlace, jsonMember and setJsonText reuse the strings and
 * members a value already has, and JsonWriter appends to one buffer until it is cleared.
 */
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
      // A backslash hides the character after it, so an escaped quote does not end the string and
      // brackets behind it stay uncounted.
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
      // Stray closers can take this below zero; the parser stops at the first of them, so the
      // count after it does not matter.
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
  // 37 bytes and three dots make 40; text of exactly 40 bytes is kept whole.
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
  // The library's exceptions derive from std::exception, so their handler has to come first, or
  // messages would keep the bracketed prefix.
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    error = "JSON " + jsonErrorText(e);
  } catch (const std::exception& e) {
    error = std::string("JSON cannot be parsed: ") + e.what();
  }
  return std::nullopt;
}


void assignJsonInPlace(nlohmann::json& dst, const nlohmann::json& src) {
  if (dst.is_string() && src.is_string()) {
    dst.get_ref<std::string&>() = src.get_ref<const std::string&>();
    return;
  }
  // Equal sizes are required before the walk, so `d` cannot pass its end while `s` advances.
  if (dst.is_object() && src.is_object() && dst.size() == src.size()) {
    // Both maps are sorted by key, so equal key sets line up pair by pair.
    auto d = dst.begin();
    bool sameKeys = true;
    for (auto s = src.begin(); s != src.end(); ++s, ++d) {
      if (d.key() != s.key()) {
        sameKeys = false;
        break;
      }
    }
    if (sameKeys) {
      d = dst.begin();
      for (auto s = src.begin(); s != src.end(); ++s, ++d) assignJsonInPlace(d.value(), s.value());
      return;
    }
  }
  if (dst.is_array() && src.is_array() && dst.size() == src.size()) {
    for (size_t i = 0; i < src.size(); ++i) assignJsonInPlace(dst[i], src[i]);
    return;
  }
  dst = src;
}

nlohmann::json& jsonMember(nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) object = nlohmann::json::object();
  auto& members = object.get_ref<nlohmann::json::object_t&>();
  // Map nodes do not move, so a returned reference stays valid while other members are added.
  if (const auto it = members.find(key); it != members.end()) return it->second;
  return members.emplace(std::string(key), nullptr).first->second;
}

void setJsonText(nlohmann::json& slot, std::string_view text) {
  if (slot.is_string()) slot.get_ref<std::string&>().assign(text);
  else slot = std::string(text);
}

struct JsonWriter::Impl {
  std::string text;
  // Declared after `text` because the adapter keeps a reference to it. Impl lives on the heap, so
  // that reference also survives moving the JsonWriter.
  nlohmann::detail::serializer<nlohmann::json> serializer{
      std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text), ' ',
      nlohmann::json::error_handler_t::replace};
};

JsonWriter::JsonWriter() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, as unique_ptr needs that to delete it.
JsonWriter::~JsonWriter() = default;
JsonWriter::JsonWriter(JsonWriter&&) noexcept = default;
JsonWriter& JsonWriter::operator=(JsonWriter&&) noexcept = default;

void JsonWriter::clear() { impl_->text.clear(); }
void JsonWriter::reserve(size_t size) { impl_->text.reserve(size); }
// Appends behind whatever the buffer holds, compact and with non-ASCII characters left unescaped.
void JsonWriter::write(const nlohmann::json& value) { impl_->serializer.dump(value, false, false, 0); }
void JsonWriter::writeRaw(std::string_view text) { impl_->text.append(text); }
const std::string& JsonWriter::text() const { return impl_->text; }

}  // namespace engine
