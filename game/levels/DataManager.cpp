/*
 * Steps the saved level, registers this store on awake, and raises the save event on pause and on
 * quit.
 */
#include "game/levels/DataManager.h"

#include <algorithm>

void DataManager::awake() {
  ADataManager::awake();
  setDataManager(this);
}

int DataManager::NextLevel() {
  const int next = GetLevel() + 1;
  SetInt(LEVEL, next);
  return next;
}

int DataManager::PrevLevel() {
  const int prev = std::max(GetLevel() - 1, DEFAULT_LEVEL);
  SetInt(LEVEL, prev);
  return prev;
}

bool DataManager::IsUnlockNumCharacter(int num) {
  UnlockNumCharacter(0);
  // Character 3 is stored as NUMCHARACTER31 and the selection as NUMCHARACTER1, so the two cannot
  // collide.
  return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

void DataManager::onApplicationQuit() {
  _onSave.invoke();
  ADataManager::onApplicationQuit();
}

void DataManager::onApplicationPause(bool paused) {
  if (paused) _onSave.invoke();
}
