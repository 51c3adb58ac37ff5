#include "services/media/SettingManager.h"

#include "engine/core/GameObject.h"

void SettingManager::Show() {
  _shown = true;
  if (engine::GameObject* panel = gameObject().child(0)) panel->setActive(true);
}

void SettingManager::Hide() {
  _shown = false;
  if (engine::GameObject* panel = gameObject().child(0)) panel->setActive(false);
}
