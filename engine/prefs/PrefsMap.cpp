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
  } else if (spare && !spare->empty()) {
    PrefsMap::node_type node = std::move(spare->back());
    spare->pop_back();
    node.key().assign(key);
    node.mapped() = std::move(value);
    map.insert(std::move(node));
  } else {
    map.emplace(std::string(key), std::move(value));
  }
}

void makeSpareNodes(SpareNodes& spare, size_t count) {
  constexpr size_t kKeyRoom = 64;
  spare.reserve(count);
  PrefsMap scratch;
  while (spare.size() < count) {
    PrefsMap::node_type node = scratch.extract(scratch.emplace(std::string(), PrefsValue()).first);
    node.key().reserve(kKeyRoom);
    spare.push_back(std::move(node));
  }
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
