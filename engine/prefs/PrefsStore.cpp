/*
 * Implements the typed getters over the virtual find(): std::get_if yields null for another kind,
 * so that case and an absent key both end in the default.
 */
#include "engine/prefs/PrefsStore.h"

namespace engine {

int PrefsStore::getInt(std::string_view key, int def) const {
  const PrefsValue* value = find(key);
  // No conversion is made between kinds: after setLong("n", 5), getInt("n", 1) returns 1.
  const int* v = value ? std::get_if<int>(value) : nullptr;
  return v ? *v : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
  const PrefsValue* value = find(key);
  const float* v = value ? std::get_if<float>(value) : nullptr;
  return v ? *v : def;
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
  return std::string(getStringView(key, def));
}

std::string_view PrefsStore::getStringView(std::string_view key, std::string_view def) const {
  const PrefsValue* value = find(key);
  const std::string* v = value ? std::get_if<std::string>(value) : nullptr;
  // `def` comes back as the same view, so its characters must outlive the caller's use of the
  // result.
  return v ? std::string_view(*v) : def;
}

std::int64_t PrefsStore::getLong(std::string_view key, std::int64_t def) const {
  const PrefsValue* value = find(key);
  const std::int64_t* v = value ? std::get_if<std::int64_t>(value) : nullptr;
  return v ? *v : def;
}

}  // namespace engine
