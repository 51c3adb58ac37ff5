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

// The tree a walk found the hub or the box missing in: which world, at which hierarchy version,
// and which of the two were known then. Until both are found every manager waking (each text's
// I18nElement among them) would walk the whole tree again; while nothing of that has changed,
// the walk would find what it found the last time.
struct FruitlessWalk {
  uint64_t world = 0;
  uint64_t version = 0;
  bool hub = false;
  bool box = false;
  bool operator==(const FruitlessWalk&) const = default;
};
FruitlessWalk lastFruitlessWalk;
}  // namespace

void BaseManager::awake() {
  if (IsInit()) return;
  const FruitlessWalk now{world().serial(), world().hierarchyVersion(), bool(PGMANAGER), bool(CROSSPROMO)};
  if (now == lastFruitlessWalk) return;
  walkForHubAndBox();
  if (!IsInit()) lastFruitlessWalk = {now.world, now.version, bool(PGMANAGER), bool(CROSSPROMO)};
}

void BaseManager::walkForHubAndBox() {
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
