#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/session/PGBehaviour.h"

/// Typed values in the engine's persistent store under prefix + key + version.
/// Both stores of the app use the empty prefix and version 1, so "LEVEL" is stored as LEVEL1.
class ADataManager : public PGBehaviour {
 public:
  explicit ADataManager(std::string p = "", int v = 1) : _version(v), _prefix(std::move(p)) { _key.reserve(64); }

  std::string GetKey(std::string_view key) const { return std::string(StoreKey(key)); }
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  /// Clears the whole engine store (every prefix) only when `forceDeletion` is true.
  void DeleteAll(bool forceDeletion = false);
  void ForceSave();

  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  bool GetBool(std::string_view key, bool defaultValue = false) const;
  void SetBool(std::string_view key, bool value);
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  void SetFloat(std::string_view key, float value);
  std::string GetString(std::string_view key, const std::string& value = "") const;
  /// The stored string without a copy (valid until the store changes), or `value`.
  std::string_view GetStringView(std::string_view key, std::string_view value = {}) const;
  void SetString(std::string_view key, const std::string& value);

  /// The JSON text under the key (or `value` when absent) parsed into a T; a text that does not
  /// parse as a T logs one line naming the key and gives a default-constructed T.
  template <class T>
  T GetObject(std::string_view key, const std::string& value = "{}") const {
    return parse<T>(key, GetString(key, value));
  }
  template <class T>
  void SetObject(std::string_view key, const T& value) {
    SetString(key, nlohmann::json(value).dump());
  }
  template <class T>
  T GetArray(std::string_view key, const std::string& value = "[]") const {
    return parse<T>(key, GetString(key, value));
  }
  template <class T>
  void SetArray(std::string_view key, const T& value) {
    SetString(key, nlohmann::json(value).dump());
  }

 protected:
  engine::PrefsStore* store() const;

 private:
  template <class T>
  T parse(std::string_view key, const std::string& text) const {
    std::string error;
    if (std::optional<T> value = engine::parseJsonAs<T>(text, error)) return std::move(*value);
    engine::Log::error("[DataManager] value of " + GetKey(key) + " is not valid JSON for its type (" + error + ")");
    return T{};
  }

  /// prefix + key + version, written into _key (valid until the next call).
  std::string_view StoreKey(std::string_view key) const;

  int _version;
  std::string _prefix;
  /// The last store key made; keeps its room, so reads and writes of the store make no text.
  mutable std::string _key;
};
