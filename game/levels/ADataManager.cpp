/*
 * Turns each typed call into a call on the world's PrefsStore, after StoreKey has built the full
 * key in one shared buffer. The store is looked up on each call and used at once, so that service
 * must be present in the world first.
 */
#include "game/levels/ADataManager.h"

#include <charconv>

#include "engine/core/World.h"

std::string_view ADataManager::StoreKey(std::string_view key) const {
  // Sixteen characters hold any 32-bit int, whose longest form has 11. to_chars writes no
  // terminator, hence the end pointer.
  char version[16];
  const auto end = std::to_chars(version, version + sizeof version, _version).ptr;
  // Overwrites the buffer, so `key` must not itself be a view returned by an earlier call.
  _key.assign(_prefix).append(key).append(version, end);
  return _key;
}

engine::PrefsStore* ADataManager::store() const { return world().service<engine::PrefsStore>(); }

bool ADataManager::HasKey(std::string_view key) const { return store()->hasKey(StoreKey(key)); }
void ADataManager::DeleteKey(std::string_view key) { store()->deleteKey(StoreKey(key)); }
void ADataManager::DeleteAll(bool forceDeletion) {
  if (forceDeletion) store()->deleteAll();
}
void ADataManager::ForceSave() { store()->save(); }

int ADataManager::GetInt(std::string_view key, int defaultValue) const { return store()->getInt(StoreKey(key), defaultValue); }
void ADataManager::SetInt(std::string_view key, int value) { store()->setInt(StoreKey(key), value); }
bool ADataManager::GetBool(std::string_view key, bool defaultValue) const {
  const std::string_view k = StoreKey(key);
  if (!store()->hasKey(k)) return defaultValue;
  // Only a stored 1 reads as true; a 2 written through SetInt gives false.
  return store()->getInt(k, defaultValue ? 1 : 0) == 1;
}
void ADataManager::SetBool(std::string_view key, bool value) { store()->setInt(StoreKey(key), value ? 1 : 0); }
float ADataManager::GetFloat(std::string_view key, float defaultValue) const {
  return store()->getFloat(StoreKey(key), defaultValue);
}
void ADataManager::SetFloat(std::string_view key, float value) { store()->setFloat(StoreKey(key), value); }
std::string ADataManager::GetString(std::string_view key, const std::string& value) const {
  return store()->getString(StoreKey(key), value);
}
std::string_view ADataManager::GetStringView(std::string_view key, std::string_view value) const {
  return store()->getStringView(StoreKey(key), value);
}
void ADataManager::SetString(std::string_view key, const std::string& value) { store()->setString(StoreKey(key), value); }
