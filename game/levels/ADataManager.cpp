#include "game/levels/ADataManager.h"

#include "engine/core/World.h"

engine::PrefsStore* ADataManager::store() const { return world().service<engine::PrefsStore>(); }

bool ADataManager::HasKey(const std::string& key) const { return store()->hasKey(GetKey(key)); }
void ADataManager::DeleteKey(const std::string& key) { store()->deleteKey(GetKey(key)); }
void ADataManager::DeleteAll(bool forceDeletion) {
  if (forceDeletion) store()->deleteAll();
}
void ADataManager::ForceSave() { store()->save(); }

int ADataManager::GetInt(const std::string& key, int defaultValue) const { return store()->getInt(GetKey(key), defaultValue); }
void ADataManager::SetInt(const std::string& key, int value) { store()->setInt(GetKey(key), value); }
bool ADataManager::GetBool(const std::string& key, bool defaultValue) const {
  const std::string k = GetKey(key);
  if (!store()->hasKey(k)) return defaultValue;
  return store()->getInt(k, defaultValue ? 1 : 0) == 1;
}
void ADataManager::SetBool(const std::string& key, bool value) { store()->setInt(GetKey(key), value ? 1 : 0); }
float ADataManager::GetFloat(const std::string& key, float defaultValue) const {
  return store()->getFloat(GetKey(key), defaultValue);
}
void ADataManager::SetFloat(const std::string& key, float value) { store()->setFloat(GetKey(key), value); }
std::string ADataManager::GetString(const std::string& key, const std::string& value) const {
  return store()->getString(GetKey(key), value);
}
void ADataManager::SetString(const std::string& key, const std::string& value) { store()->setString(GetKey(key), value); }
