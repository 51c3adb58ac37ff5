#pragma once

#include "engine/prefs/PrefsMap.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

/// A store that lives only as long as the object: for unit tests and headless runs that must not
/// touch the disk.
class MemoryPrefsStore final : public PrefsStore {
 public:
  bool deleteKey(std::string_view key) override;
  bool deleteAll() override;
  /// Nothing to flush; always succeeds.
  bool save() override { return true; }
  std::vector<PrefsEntry> entries() const override;
  void reserveNewKeys(size_t count) override;

 protected:
  const PrefsValue* find(std::string_view key) const override;
  bool put(std::string_view key, PrefsValue value) override;

 private:
  PrefsMap values_;
  prefs_map::SpareNodes spare_;
};

}  // namespace engine
