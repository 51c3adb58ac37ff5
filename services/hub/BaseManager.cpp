#include "services/hub/BaseManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "services/ads/Ads.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGManager.h"

engine::Ref<PGManager> BaseManager::PGMANAGER;
engine::Ref<Ads> BaseManager::CROSSPROMO;

namespace {
// The first hub under `root`, inactive objects included.
PGManager* findHub(engine::GameObject* root) { return root->getComponentInChildren<PGManager>(true); }
Ads* findBox(engine::GameObject* root) { return root->getComponentInChildren<Ads>(true); }
}  // namespace

void BaseManager::awake() {
  if (IsInit()) return;
  for (engine::GameObject* root : world().rootObjects()) {
    if (!PGMANAGER) PGMANAGER = engine::Ref<PGManager>(findHub(root));
    if (!CROSSPROMO) CROSSPROMO = engine::Ref<Ads>(findBox(root));
    if (IsInit()) return;
  }
  // The hub survives scene changes as a persistent root, which the scene's roots do not list.
  for (engine::GameObject* root : world().allRoots()) {
    if (!PGMANAGER) PGMANAGER = engine::Ref<PGManager>(findHub(root));
    if (!CROSSPROMO) CROSSPROMO = engine::Ref<Ads>(findBox(root));
    if (IsInit()) return;
  }
}

void BaseManager::onDestroy() {
  if (!isQuitting) OnDisposeNotQuitting();
}

const PGConfig& BaseManager::pgConfig() {
  static const PGConfig kDefaults;
  const PGManager* hub = pgManager();
  return hub ? hub->pgConfig : kDefaults;
}
