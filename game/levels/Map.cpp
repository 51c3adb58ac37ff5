#include "game/levels/Map.h"

#include "engine/core/GameObject.h"
#include "engine/input/Path.h"
#include "engine/rope/Rope.h"
#include "game/mechanics/MovablePin.h"
#include "game/ui/Tutorial.h"

void Map::awake() {
  PGBehaviour::awake();
  trackPath = engine::Ref<engine::Path>(gameObject().getComponentInChildren<engine::Path>());
  pin = engine::Ref<MovablePin>(gameObject().getComponentInChildren<MovablePin>());
  rope = pin ? engine::Ref<engine::Rope>(pin->gameObject().getComponentInChildren<engine::Rope>()) : nullptr;
  isTutoMap = gameObject().getComponent<MapTutorial>() != nullptr;
}
