#include "services/hub/BaseManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "services/hub/PGManager.h"

engine::Ref<PGManager> BaseManager::PGMANAGER;

void BaseManager::awake() {
  if (IsInit()) return;
  for (engine::GameObject* root : world().rootObjects()) {
    if (!PGMANAGER) PGMANAGER = engine::Ref<PGManager>(root->getComponentInChildren<PGManager>(true));
    if (IsInit()) return;
  }
  // The hub survives scene changes as a persistent root, which the scene's roots do not list.
  for (engine::GameObject* root : world().allRoots()) {
    if (!PGMANAGER) PGMANAGER = engine::Ref<PGManager>(root->getComponentInChildren<PGManager>(true));
    if (IsInit()) return;
  }
}

void BaseManager::onDestroy() {
  if (!isQuitting) OnDisposeNotQuitting();
}
