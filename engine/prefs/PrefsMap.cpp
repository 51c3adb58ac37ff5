#include "engine/prefs/PrefsMap.h"

#include <utility>

namespace engine {

namespace prefs_map {

const PrefsValue* find(const PrefsMap& map, std::string_view key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

void put(PrefsMap& map, std::string_view key, PrefsValue value, SpareNodes* spare) {
  // Look up first: std::map has no insert_or_assign by string_view, and an update should not
  // allocate a key string.
  const auto it = map.find(key);
  if (it != map.end()) {
    it->second = std::move(value);
  } else if (spare) {
    spare->insert(map, key)->second = std::move(value);
  } else {
    map.emplace(std::string(key), std::move(value));
  }
}

void makeSpareNodes(SpareNodes& spare, size_t count) {
  constexpr size_t kKeyRoom = 64;
  spare.fill(count, kKeyRoom);
}

void erase(PrefsMap& map, std::string_view key) {
  const auto it = map.find(key);
  if (it != map.end()) map.erase(it);
}

std::vector<PrefsEntry> entries(const PrefsMap& map) {
  std::vector<PrefsEntry> out;
  out.reserve(map.size());
  for (const auto& [key, value] : map) out.push_back({key, value});
  return out;
}

}  // namespace prefs_map

}  // namespace engine
