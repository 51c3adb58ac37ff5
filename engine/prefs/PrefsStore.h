#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefsValue.h"

namespace engine {

/// The app's persistent key-value store: one typed value (int, float, string or 64-bit int) per key.
///
/// Setting a key with another kind replaces its value. A value read with another kind than it was
/// stored with reads as the caller's default, exactly like an absent key. Keys are arbitrary bytes
/// and are stored literally.
///
/// Mutators return false when the change could not be written to the device; the change is still
/// visible to reads for the rest of the session, so the game behaves the same either way.
/// Main thread only.
class PrefsStore {
 public:
  virtual ~PrefsStore() = default;

  /// The int stored under `key`, or `def` when absent or of another kind.
  int getInt(std::string_view key, int def = 0) const;
  /// The float stored under `key`, or `def` when absent or of another kind.
  float getFloat(std::string_view key, float def = 0.0f) const;
  /// The string stored under `key`, or `def` when absent or of another kind.
  std::string getString(std::string_view key, std::string_view def = {}) const;
  /// The same without a copy: valid until the store next changes.
  std::string_view getStringView(std::string_view key, std::string_view def = {}) const;
  /// The 64-bit int stored under `key`, or `def` when absent or of another kind (a 32-bit int
  /// is another kind).
  std::int64_t getLong(std::string_view key, std::int64_t def = 0) const;

  /// Stores an int under `key`, replacing any value of any kind.
  bool setInt(std::string_view key, int value) { return put(key, PrefsValue(value)); }
  /// Stores a float under `key`, replacing any value of any kind.
  bool setFloat(std::string_view key, float value) { return put(key, PrefsValue(value)); }
  /// Stores a string under `key`, replacing any value of any kind.
  bool setString(std::string_view key, std::string_view value) {
    return put(key, PrefsValue(std::string(value)));
  }

  /// Stores a 64-bit int under `key`, replacing any value of any kind.
  bool setLong(std::string_view key, std::int64_t value) { return put(key, PrefsValue(value)); }

  /// Whether `key` holds a value of any kind.
  bool hasKey(std::string_view key) const { return find(key) != nullptr; }
  /// Makes room ahead for `count` keys not stored yet, so that their first write does not
  /// allocate in stores that can (the in-memory ones); others ignore it.
  virtual void reserveNewKeys(size_t count) { (void)count; }
  /// Removes the value of `key`; an absent key is not an error.
  virtual bool deleteKey(std::string_view key) = 0;
  /// Removes every value.
  virtual bool deleteAll() = 0;
  /// Makes the values durable on the device now (the app calls it on pause and quit).
  virtual bool save() = 0;

  /// Every stored value with its key, ordered by key (for --print-prefs and tests).
  virtual std::vector<PrefsEntry> entries() const = 0;

 protected:
  /// The value of `key`, or null. Valid until the next mutation of the store.
  virtual const PrefsValue* find(std::string_view key) const = 0;
  /// Stores `value` under `key`, replacing any previous value.
  virtual bool put(std::string_view key, PrefsValue value) = 0;
};

}  // namespace engine
