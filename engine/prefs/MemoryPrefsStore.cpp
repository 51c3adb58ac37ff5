/*
 * Keeps preferences in a PrefsMap by passing the work to the prefs_map functions; with nothing
 * written to a device, its mutators report success.
 */
#include "engine/prefs/MemoryPrefsStore.h"

namespace engine {

bool MemoryPrefsStore::deleteKey(std::string_view key) {
  prefs_map::erase(values_, key);
  return true;
}

bool MemoryPrefsStore::deleteAll() {
  values_.clear();
  return true;
}

std::vector<PrefsEntry> MemoryPrefsStore::entries() const { return prefs_map::entries(values_); }

const PrefsValue* MemoryPrefsStore::find(std::string_view key) const {
  return prefs_map::find(values_, key);
}

bool MemoryPrefsStore::put(std::string_view key, PrefsValue value) {
  // New keys use up the nodes made by reserveNewKeys; updates leave them alone.
  prefs_map::put(values_, key, std::move(value), &spare_);
  return true;
}

void MemoryPrefsStore::reserveNewKeys(size_t count) { prefs_map::makeSpareNodes(spare_, count); }

}  // namespace engine
