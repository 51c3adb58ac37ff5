#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/session/PGBehaviour.h"

/// Typed values in the engine's persistent store under prefix + key + version.
/// Both stores of the app use the empty prefix and version 1, so "LEVEL" is stored as LEVEL1.
class ADataManager : public PGBehaviour {
 public:
  explicit ADataManager(std::string p = "", int v = 1) : _version(v), _prefix(std::move(p)) {}

  std::string GetKey(const std::string& key) const { return _prefix + key + std::to_string(_version); }
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  /// Clears the whole engine store (every prefix) only when `forceDeletion` is true.
  void DeleteAll(bool forceDeletion = false);
  void ForceSave();

  int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  bool GetBool(const std::string& key, bool defaultValue = false) const;
  void SetBool(const std::string& key, bool value);
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  void SetFloat(const std::string& key, float value);
  std::string GetString(const std::string& key, const std::string& value = "") const;
  void SetString(const std::string& key, const std::string& value);

  /// The JSON text under the key (or `value` when absent) parsed into a T; a text that does not
  /// parse as a T logs one line naming the key and gives a default-constructed T.
  template <class T>
  T GetObject(const std::string& key, const std::string& value = "{}") const {
    return parse<T>(key, GetString(key, value));
  }
  template <class T>
  void SetObject(const std::string& key, const T& value) {
    SetString(key, nlohmann::json(value).dump());
  }
  template <class T>
  T GetArray(const std::string& key, const std::string& value = "[]") const {
    return parse<T>(key, GetString(key, value));
  }
  template <class T>
  void SetArray(const std::string& key, const T& value) {
    SetString(key, nlohmann::json(value).dump());
  }

 protected:
  engine::PrefsStore* store() const;

 private:
  template <class T>
  T parse(const std::string& key, const std::string& text) const {
    std::string error;
    if (std::optional<T> value = engine::parseJsonAs<T>(text, error)) return std::move(*value);
    engine::Log::error("[DataManager] value of " + GetKey(key) + " is not valid JSON for its type (" + error + ")");
    return T{};
  }

  int _version;
  std::string _prefix;
};
