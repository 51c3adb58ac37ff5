#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SpareNodes.h"
#include "engine/prefs/PrefsValue.h"

namespace engine {

/// Key -> value, ordered by key so listings are stable; std::less<> allows lookup by string_view.
using PrefsMap = std::map<std::string, PrefsValue, std::less<>>;

/// Operations on a PrefsMap shared by the stores that keep their values in one.
namespace prefs_map {
/// The value of `key`, or null.
const PrefsValue* find(const PrefsMap& map, std::string_view key);
/// Map nodes made ahead, so that storing a key for the first time need not allocate.
using SpareNodes = engine::SpareNodes<PrefsMap>;
/// Inserts or replaces the value of `key`; a new key takes a node from `spare` when it has one.
void put(PrefsMap& map, std::string_view key, PrefsValue value, SpareNodes* spare = nullptr);
/// Tops `spare` up to `count` nodes with room for keys of ordinary length.
void makeSpareNodes(SpareNodes& spare, size_t count);
/// Removes `key` if present.
void erase(PrefsMap& map, std::string_view key);
/// Every value with its key, in key order.
std::vector<PrefsEntry> entries(const PrefsMap& map);
}  // namespace prefs_map

}  // namespace engine
